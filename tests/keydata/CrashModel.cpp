#include "tests/keydata/CrashModel.hpp"

#include <cstring>

#include "JournalRecord.hpp"
#include "platform/PathInfo.hpp"

#include <filesystem>
#include <utility>

#include "platform/PathInfo.hpp"

namespace testsupport {
namespace {

using platform::fault::Step;
constexpr std::uint64_t kSector = 512;

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The same folder, however its path ends (Windows names a folder with its delimiter).
bool SameFolder(std::string a, std::string b) {
  for (std::string* path : {&a, &b}) {
    while (path->size() > 1 && (path->back() == '/' || path->back() == '\\')) path->pop_back();
  }
  return std::filesystem::path(a) == std::filesystem::path(b);
}

bool InFolder(const std::string& path, const std::string& folder) {
  return SameFolder(std::filesystem::path(path).parent_path().string(), folder);
}

struct Piece {  // a part of one write within one sector
  std::uint64_t file;
  std::uint64_t offset;
  Bytes bytes;
};
struct NameChange {
  std::string name;
  std::uint64_t file;  // 0: removed
};

// The flushed state, and what is not flushed yet.
struct Replay {
  std::map<std::uint64_t, Bytes> contents;  // by file
  std::map<std::string, std::uint64_t> names;
  std::map<std::uint64_t, std::vector<Piece>> unflushed;
  std::vector<NameChange> unnamed;  // name changes whose folder is not flushed yet
};

void Apply(Bytes& content, const Piece& piece) {
  if (content.size() < piece.offset + piece.bytes.size()) {
    content.resize(piece.offset + piece.bytes.size());
  }
  std::copy(piece.bytes.begin(), piece.bytes.end(),
            content.begin() + static_cast<std::ptrdiff_t>(piece.offset));
}

}  // namespace

ChangeRecorder::ChangeRecorder() {
  platform::fault::SetRecorder([this](const platform::fault::Event& event) {
    changes_.push_back({event.step, event.file, event.path, event.offset,
                        Bytes(event.bytes.begin(), event.bytes.end())});
  });
}

ChangeRecorder::~ChangeRecorder() { platform::fault::SetRecorder({}); }

FolderSnapshot Snapshot(const std::string& folder) {
  FolderSnapshot snapshot;
  snapshot.folder = folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    snapshot.files[NameOf(path)] = ReadAll(path);
    platform::FileId id;
    static_cast<void>(platform::IdentityOf(path, id));
    snapshot.ids[NameOf(path)] = id;
  }
  return snapshot;
}

std::set<DiskState> CrashStates(const FolderSnapshot& start, const std::vector<Change>& changes) {
  // Files are numbered: those of the snapshot first, then each new one as it is made.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> numbers;
  const auto number = [&](const platform::FileId& id) {
    const auto key = std::make_pair(id.device, id.inode);
    const auto found = numbers.find(key);
    if (found != numbers.end()) return found->second;
    const std::uint64_t next = numbers.size() + 1;
    numbers[key] = next;
    return next;
  };
  Replay replay;
  for (const auto& [name, bytes] : start.files) {
    const std::uint64_t file = number(start.ids.at(name));
    replay.contents[file] = bytes;
    replay.names[name] = file;
  }

  std::set<DiskState> states;
  const auto crashNow = [&] {
    std::vector<const Piece*> pieces;
    for (const auto& [file, list] : replay.unflushed) {
      for (const Piece& piece : list) pieces.push_back(&piece);
    }
    const std::size_t choices = pieces.size() + replay.unnamed.size();
    for (std::uint64_t kept = 0; kept < (std::uint64_t{1} << choices); ++kept) {
      std::map<std::uint64_t, Bytes> contents = replay.contents;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (kept >> i & 1) Apply(contents[pieces[i]->file], *pieces[i]);
      }
      std::map<std::string, std::uint64_t> names = replay.names;
      for (std::size_t i = 0; i < replay.unnamed.size(); ++i) {
        if (!(kept >> (pieces.size() + i) & 1)) continue;
        const NameChange& change = replay.unnamed[i];
        if (change.file) {
          names[change.name] = change.file;
        } else {
          names.erase(change.name);
        }
      }
      DiskState state;
      for (const auto& [name, file] : names) state[name] = contents[file];
      states.insert(std::move(state));
    }
  };

  crashNow();
  for (const Change& change : changes) {
    switch (change.step) {
      case Step::Write: {
        const std::uint64_t file = number(change.file);
        for (std::uint64_t at = 0; at < change.bytes.size();) {
          const std::uint64_t offset = change.offset + at;
          const std::uint64_t size =
              std::min<std::uint64_t>(kSector - offset % kSector, change.bytes.size() - at);
          const auto begin = change.bytes.begin() + static_cast<std::ptrdiff_t>(at);
          replay.unflushed[file].push_back(
              {file, offset, Bytes(begin, begin + static_cast<std::ptrdiff_t>(size))});
          at += size;
        }
        break;
      }
      case Step::Flush: {
        const std::uint64_t file = number(change.file);
        for (const Piece& piece : replay.unflushed[file]) Apply(replay.contents[file], piece);
        replay.unflushed.erase(file);
        break;
      }
      case Step::Create:
        replay.contents[number(change.file)];
        break;
      case Step::Link:
        if (InFolder(change.path, start.folder)) {
          replay.unnamed.push_back({NameOf(change.path), number(change.file)});
        }
        break;
      case Step::Remove:
        if (InFolder(change.path, start.folder)) replay.unnamed.push_back({NameOf(change.path), 0});
        break;
      case Step::SyncFolder:
        if (SameFolder(change.path, start.folder)) {
          for (const NameChange& named : replay.unnamed) {
            if (named.file) {
              replay.names[named.name] = named.file;
            } else {
              replay.names.erase(named.name);
            }
          }
          replay.unnamed.clear();
        }
        break;
      default:
        break;
    }
    crashNow();
  }
  return states;
}

void LayDown(const DiskState& state, const std::string& folder) {
  for (const auto& [name, bytes] : state) WriteAll(folder + "/" + name, bytes);
  // A journal knows its volume by its inode, which a copy laid down elsewhere does not keep: it
  // is told the copy's, as if the state had been left in this folder.
  for (const auto& [name, bytes] : state) {
    const std::string volume = name.substr(0, name.size() - std::strlen(".kdjournal"));
    if (!name.ends_with(".kdjournal") || !state.count(volume)) continue;
    keydata::JournalRecord record;
    if (!keydata::DecodeJournal(bytes, record)) continue;
    platform::FileId id;
    if (platform::IdentityOf(folder + "/" + volume, id)) continue;
    record.volume.id = id;
    record.volume.fileSystem = 0;
    std::vector<std::uint8_t> encoded;
    if (keydata::EncodeJournal(record, encoded)) continue;
    WriteAll(folder + "/" + name, Bytes(encoded.begin(), encoded.end()));
  }
}

}  // namespace testsupport
