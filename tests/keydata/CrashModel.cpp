/*
 * Replays recorded file changes against a model of the disk, gathers each state a crash could
 * leave, and writes such a state out as real files. Changes caught by the recorder, or decoded
 * from another process, go into CrashStates with a snapshot taken before the run. There a Replay
 * holds what is flushed apart from what is pending, and after each change the pending items are
 * tried in every combination. LayDown then makes one resulting state real and gives its journals
 * the identities of the copied volumes.
 */
#include "tests/keydata/CrashModel.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "JournalRecord.hpp"
#include "platform/PathInfo.hpp"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using platform::fault::Step;
constexpr std::uint64_t kSector = 512;

// A path as one key, however it is spelled (Windows names a folder with its delimiter, and
// either delimiter).
std::string Key(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // The delimiters at the end go first, since with one left parent_path() would give the folder
  // itself and filename() an empty name. FolderOf and NameOf rely on this: "a/b/" gives "a" and
  // "b".
  return fs::path(path).lexically_normal().generic_string();
}

std::string FolderOf(const std::string& path) { return fs::path(Key(path)).parent_path().string(); }
std::string NameOf(const std::string& path) { return fs::path(Key(path)).filename().string(); }

using Object = std::uint64_t;  // a file or a folder, numbered as first seen; 0 is none

struct Piece {  // a part of one write within one sector
  Object file;
  std::uint64_t offset;
  Bytes bytes;
};
struct NameChange {
  Object folder;
  std::string name;
  Object object;  // 0: removed
};

// The flushed state, and what is not flushed yet.
struct Replay {
  std::map<Object, Bytes> contents;  // by file
  std::set<Object> folders;
  // Flushed names only; a folder without an entry here is simply empty.
  std::map<Object, std::map<std::string, Object>> names;  // by folder
  std::map<std::string, Object> outside;                  // files named by their full path
  // Kept in the order written, so that where two writes overlap the later one is applied over the
  // earlier.
  std::map<Object, std::vector<Piece>> unflushed;
  std::vector<NameChange> unnamed;         // name changes whose folder is not flushed yet
  std::map<std::string, Object> folderAt;  // the folders modelled, by Key of their path
  Object root = 0;
};

void Apply(Bytes& content, const Piece& piece) {
  // Grows and never shrinks. A gap reads as zeros: a piece of 100 bytes at offset 512 put into an
  // empty file gives 612 bytes, the first 512 of them zero.
  if (content.size() < piece.offset + piece.bytes.size()) {
    content.resize(piece.offset + piece.bytes.size());
  }
  std::copy(piece.bytes.begin(), piece.bytes.end(),
            content.begin() + static_cast<std::ptrdiff_t>(piece.offset));
}

void Rename(std::map<Object, std::map<std::string, Object>>& names, const NameChange& change) {
  if (change.object) {
    names[change.folder][change.name] = change.object;
  } else {
    names[change.folder].erase(change.name);
  }
}

// What is reached from `folder` through names, under `prefix`.
void Reached(const Replay& replay, const std::map<Object, std::map<std::string, Object>>& names,
             const std::map<Object, Bytes>& contents, Object folder, const std::string& prefix,
             DiskState& state) {
  const auto found = names.find(folder);
  if (found == names.end()) return;
  for (const auto& [name, object] : found->second) {
    if (replay.folders.count(object)) {
      // The lookup alone makes the entry, so a folder with nothing in it still shows in the state.
      state[prefix + name + "/"];
      Reached(replay, names, contents, object, prefix + name + "/", state);
    } else {
      const auto content = contents.find(object);
      state[prefix + name] = content == contents.end() ? Bytes() : content->second;
    }
  }
}

void SnapshotUnder(const fs::path& folder, const std::string& prefix, FolderSnapshot& snapshot) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The status of the entry itself, not of what it points to: a symbolic link is neither a
    // folder nor a regular file here, so it is skipped and never followed.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) {
      snapshot.files[prefix + name + "/"];
      SnapshotUnder(entry.path(), prefix + name + "/", snapshot);
    } else if (fs::is_regular_file(status)) {
      snapshot.files[prefix + name] = ReadAll(entry.path().string());
      // The entry in `ids` is made even if the identity cannot be read, so the lookup by at() in
      // CrashStates finds one for each file.
      static_cast<void>(platform::IdentityOf(entry.path().string(), snapshot.ids[prefix + name]));
    }
  }
}

void Put(Bytes& out, std::uint64_t value) {
  // Lowest byte first, whatever the machine's own order: 258 is stored as 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put(Bytes& out, const std::uint8_t* data, std::size_t size) {
  Put(out, size);
  out.insert(out.end(), data, data + size);
}

// Refers to the bytes without owning them, so they must outlive it. `at` never passes their end,
// which keeps the subtractions below from wrapping.
struct Reader {
  const Bytes& bytes;
  std::size_t at = 0;
  std::uint64_t Number() {
    if (bytes.size() - at < 8) throw std::runtime_error("changes cut short");
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{bytes[at++]} << (8 * i);
    return value;
  }
  Bytes Run() {
    const std::uint64_t size = Number();
    // Compared with what is left, as `at + size` could overflow on a damaged length.
    if (bytes.size() - at < size) throw std::runtime_error("changes cut short");
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    at += static_cast<std::size_t>(size);
    return Bytes(begin, begin + static_cast<std::ptrdiff_t>(size));
  }
};

// Writes `bytes` over the start of the file at `path`, which keeps its size (a device).
void WriteOver(const std::string& path, const Bytes& bytes) {
  // Opening for both reading and writing keeps the content and does not create a missing file,
  // which fails the check below instead.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Pushes out what the stream still buffers, so that a late write error is seen by the check.
  out.flush();
  if (!out) throw std::runtime_error("cannot write over " + path);
}

}  // namespace

ChangeRecorder::ChangeRecorder() {
  // The callback holds `this`, so the recorder must stay where it is and take the callback away
  // before `changes_` is destroyed.
  platform::fault::SetRecorder([this](const platform::fault::Event& event) {
    changes_.push_back({event.step, event.file, event.path, event.offset,
                        Bytes(event.bytes.begin(), event.bytes.end())});
  });
}

ChangeRecorder::~ChangeRecorder() { platform::fault::SetRecorder({}); }

// Each change is four numbers, then the path and the bytes, each after its length; the least is 48
// bytes. No count is stored: DecodeChanges reads until the bytes end, and throws if they end
// inside a change.
Bytes EncodeChanges(const std::vector<Change>& changes) {
  Bytes out;
  for (const Change& change : changes) {
    Put(out, static_cast<std::uint64_t>(change.step));
    Put(out, change.file.device);
    Put(out, change.file.inode);
    Put(out, change.offset);
    Put(out, reinterpret_cast<const std::uint8_t*>(change.path.data()), change.path.size());
    Put(out, change.bytes.data(), change.bytes.size());
  }
  return out;
}

std::vector<Change> DecodeChanges(const Bytes& bytes) {
  std::vector<Change> changes;
  Reader in{bytes};
  while (in.at < bytes.size()) {
    Change& change = changes.emplace_back();
    change.step = static_cast<Step>(in.Number());
    change.file.device = in.Number();
    change.file.inode = in.Number();
    change.offset = in.Number();
    const Bytes path = in.Run();
    change.path.assign(path.begin(), path.end());
    change.bytes = in.Run();
  }
  return changes;
}

// The folder's path is kept as given. CrashStates matches it with recorded paths by text alone, so
// both must reach the folder by the same route.
FolderSnapshot Snapshot(const std::string& folder) {
  FolderSnapshot snapshot;
  snapshot.folder = folder;
  SnapshotUnder(folder, "", snapshot);
  return snapshot;
}

// `path` must be absolute: that is how CrashStates and LayDown tell such a file from one below the
// folder.
void Track(FolderSnapshot& snapshot, const std::string& path) {
  snapshot.files[path] = ReadAll(path);
  static_cast<void>(platform::IdentityOf(path, snapshot.ids[path]));
}

std::set<DiskState> CrashStates(const FolderSnapshot& start, const std::vector<Change>& changes) {
  // Files are numbered: those of the snapshot first, then each new one as it is made; folders
  // are known by their paths.
  std::map<std::pair<std::uint64_t, std::uint64_t>, Object> numbers;
  Object last = 0;
  // One number for each device and inode pair, so a file keeps its content whatever name it has.
  // Folders draw from the same counter, so no number stands for both.
  const auto number = [&](const platform::FileId& id) {
    const auto key = std::make_pair(id.device, id.inode);
    const auto found = numbers.find(key);
    if (found != numbers.end()) return found->second;
    return numbers[key] = ++last;
  };
  Replay replay;
  replay.root = ++last;
  replay.folders.insert(replay.root);
  replay.folderAt[Key(start.folder)] = replay.root;
  // In the order of names, which puts every folder before what it holds.
  for (const auto& [name, bytes] : start.files) {
    if (fs::path(name).is_absolute()) {
      replay.outside[name] = number(start.ids.at(name));
      replay.contents[replay.outside[name]] = bytes;
      continue;
    }
    const std::string path = (fs::path(start.folder) / name).string();
    const Object folder = replay.folderAt.at(Key(FolderOf(path)));
    if (name.ends_with('/')) {
      const Object made = ++last;
      replay.folders.insert(made);
      replay.folderAt[Key(path)] = made;
      replay.names[folder][NameOf(path)] = made;
    } else {
      const Object file = number(start.ids.at(name));
      replay.contents[file] = bytes;
      replay.names[folder][NameOf(path)] = file;
    }
  }
  // A name change in a folder modelled, or none.
  const auto folderOf = [&](const std::string& path) {
    // A change in a folder not modelled gets 0, and the cases below then drop it.
    const auto found = replay.folderAt.find(Key(FolderOf(path)));
    return found == replay.folderAt.end() ? Object{0} : found->second;
  };

  std::set<DiskState> states;
  const auto crashNow = [&] {
    std::vector<const Piece*> pieces;
    for (const auto& [file, list] : replay.unflushed) {
      for (const Piece& piece : list) pieces.push_back(&piece);
    }
    const std::size_t choices = pieces.size() + replay.unnamed.size();
    // Each bit of `kept` is one choice, the pieces in the low bits and the name changes above
    // them. Two sectors and one name pending make 3 choices and 8 combinations. The work doubles
    // with each item pending, and their number must stay below 64 for the shift.
    for (std::uint64_t kept = 0; kept < (std::uint64_t{1} << choices); ++kept) {
      // Each combination starts again from the flushed state, so nothing kept in one leaks into
      // the next.
      std::map<Object, Bytes> contents = replay.contents;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (kept >> i & 1) Apply(contents[pieces[i]->file], *pieces[i]);
      }
      auto names = replay.names;
      for (std::size_t i = 0; i < replay.unnamed.size(); ++i) {
        if (kept >> (pieces.size() + i) & 1) Rename(names, replay.unnamed[i]);
      }
      DiskState state;
      Reached(replay, names, contents, replay.root, "", state);
      for (const auto& [path, file] : replay.outside) state[path] = contents[file];
      states.insert(std::move(state));
    }
  };

  // The crash before the first change, which leaves the start as it was.
  crashNow();
  for (const Change& change : changes) {
    switch (change.step) {
      case Step::Write: {
        const Object file = number(change.file);
        for (std::uint64_t at = 0; at < change.bytes.size();) {
          const std::uint64_t offset = change.offset + at;
          // Cut at sector borders: 1000 bytes written at offset 300 become pieces of 212, 512 and
          // 276 bytes.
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
        const Object file = number(change.file);
        // Stored in order and then no longer a choice. The file's name is untouched: it may still
        // be lost until its folder is flushed.
        for (const Piece& piece : replay.unflushed[file]) Apply(replay.contents[file], piece);
        replay.unflushed.erase(file);
        break;
      }
      case Step::Create:
        // Gives the file empty content but no name; it shows in a state only once a Link is kept
        // or flushed.
        replay.contents[number(change.file)];
        break;
      case Step::Link:
      case Step::Remove:
        if (const Object folder = folderOf(change.path)) {
          replay.unnamed.push_back(
              {folder, NameOf(change.path), change.step == Step::Link ? number(change.file) : 0});
        }
        break;
      case Step::MakeFolder:
        if (const Object folder = folderOf(change.path)) {
          const Object made = number(change.file);
          replay.folders.insert(made);
          // Known at once, though its name is still pending, so that changes inside it are
          // modelled. If the name is lost, Reached does not come to it or to what it holds.
          replay.folderAt[Key(change.path)] = made;
          replay.unnamed.push_back({folder, NameOf(change.path), made});
        }
        break;
      case Step::SyncFolder: {
        const auto found = replay.folderAt.find(Key(change.path));
        if (found == replay.folderAt.end()) break;
        std::vector<NameChange> others;
        for (const NameChange& named : replay.unnamed) {
          if (named.folder == found->second) {
            // Made lasting in the order recorded, so a name linked and then removed ends as
            // removed. Changes in other folders stay pending, in their order.
            Rename(replay.names, named);
          } else {
            others.push_back(named);
          }
        }
        replay.unnamed = std::move(others);
        break;
      }
      default:
        break;
    }
    crashNow();
  }
  return states;
}

void LayDown(const DiskState& state, const std::string& folder, const std::string& from) {
  // A folder's name sorts before the names under it, so each folder exists before its files are
  // written.
  for (const auto& [name, bytes] : state) {
    const fs::path path = fs::path(folder) / name;
    if (fs::path(name).is_absolute()) {
      WriteOver(name, bytes);
    } else if (name.ends_with('/')) {
      // As the run makes it: open to its owner alone, which a state folder must be.
      fs::create_directory(path);
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    } else {
      WriteAll(path.string(), bytes);
    }
  }
  // A second pass, as a volume's new identity can be read only once its copy is there.
  for (const auto& [name, bytes] : state) {
    if (!name.ends_with(".kdjournal")) continue;
    keydata::JournalRecord record;
    // A journal that does not decode, as one cut short may not, stays as laid. So does one of a
    // block device, which is written in place and not copied.
    if (!keydata::DecodeJournal(bytes, record) || record.volume.blockDevice) continue;
    std::string volume = name.substr(0, name.size() - std::strlen(".kdjournal"));
    // With no volume beside the journal, the path in its record is used: with `from` "/t",
    // "/t/volume/volume.bxf" becomes "volume/volume.bxf".
    if (!state.count(volume) && !from.empty()) {
      volume = fs::path(record.volumePath).lexically_relative(from).generic_string();
    }
    // A volume outside `from`, or lost in this state, has no copy to take an identity from.
    if (volume.empty() || volume.starts_with("..") || !state.count(volume)) continue;
    platform::FileId id;
    if (platform::IdentityOf((fs::path(folder) / volume).string(), id)) continue;
    record.volume.id = id;
    record.volume.fileSystem = 0;
    std::vector<std::uint8_t> encoded;
    if (keydata::EncodeJournal(record, encoded)) continue;
    WriteAll((fs::path(folder) / name).string(), Bytes(encoded.begin(), encoded.end()));
  }
}

}  // namespace testsupport
