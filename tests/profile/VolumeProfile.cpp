#include "tests/profile/VolumeProfile.hpp"

#include <array>
#include <charconv>
#include <set>
#include <string_view>
#include <utility>

namespace profile {
namespace {

constexpr std::int64_t kBlockSize = 1056;
constexpr std::int64_t kSecondBlock = 6144;
constexpr std::int64_t kHeadSize = 7200;  // a backup's bytes: both blocks and what lies between

// Among the signals platform/SignalGuard.hpp holds back while the blocks are written, those a
// person, a terminal or another program sends to end a run.
constexpr std::array<std::string_view, 8> kHeldSignals = {
    "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGPIPE", "SIGALRM", "SIGUSR1", "SIGUSR2"};

// Calls on a volume's descriptor that neither read, write, map nor change it.
const std::set<std::string_view> kHarmless = {
    "lseek", "fstat", "newfstatat", "statx", "fstatfs", "fadvise64", "flock",
    "fcntl", "fsync", "fdatasync",  "close", "dup",     "dup2",      "dup3"};
// Calls that write a file through its descriptor, other than write and pwrite64.
const std::set<std::string_view> kOtherWrites = {"writev",    "pwritev",         "pwritev2",
                                                 "sendfile",  "copy_file_range", "splice",
                                                 "fallocate", "ftruncate"};
// Calls that remove, rename or cut a file by its name.
const std::set<std::string_view> kNameChanges = {"truncate", "unlink",   "unlinkat",
                                                 "rename",   "renameat", "renameat2"};

std::int64_t NumberOf(std::string_view text) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

bool IsOpen(std::string_view name) {
  return name == "open" || name == "openat" || name == "openat2" || name == "creat";
}

std::string Shown(const Call& call) {
  std::string text = call.name + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + call.args[i];
  return text + ") = " + std::to_string(call.result) + (call.injected ? " (INJECTED)" : "");
}

// The quoted path arguments of a call, made absolute where a directory descriptor before them
// tells from where ("AT_FDCWD</tmp/work>", "5</tmp/work>").
std::vector<std::string> NamedPaths(const Call& call) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') continue;
    std::string path = arg.substr(1, arg.size() - 2);
    if (!path.starts_with('/') && i > 0) {
      const std::string& before = call.args[i - 1];
      const std::size_t open = before.find('<');
      if (open != std::string::npos && before.ends_with('>')) {
        path = before.substr(open + 1, before.size() - open - 2) + "/" + path;
      }
    }
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

VolumeProfile::VolumeProfile(ProfileOptions options) : options_(std::move(options)) {
  folder_ = options_.volume.substr(0, options_.volume.rfind('/'));
}

bool VolumeProfile::VolumeHeld() const {
  for (const auto& [fd, file] : descriptors_) {
    if (file->kind == Kind::Volume && file->locked) return true;
  }
  return false;
}

bool VolumeProfile::SignalsCaught() const {
  for (const std::string_view signal : kHeldSignals) {
    const auto found = caught_.find(std::string(signal));
    if (found == caught_.end() || !found->second) return false;
  }
  return true;
}

void VolumeProfile::Breach(const Call& call, const std::string& what) {
  breaches_.push_back(what + ": " + Shown(call));
}

void VolumeProfile::Opened(const Call& call) {
  if (call.result < 0 || call.resultPath.empty()) return;
  const int fd = static_cast<int>(call.result);
  Closing(fd);  // a number reused without a close we saw
  if (call.resultPath == options_.volume) {
    ++counts_.opens;
    for (const std::string& arg : call.args) {
      if (arg.find("O_TRUNC") != std::string::npos) Breach(call, "the volume opened to be cut");
    }
    descriptors_[fd] = std::make_shared<OpenFile>(OpenFile{Kind::Volume, call.resultPath});
  } else if (call.resultPath.starts_with(folder_ + "/")) {
    descriptors_[fd] = std::make_shared<OpenFile>(OpenFile{Kind::FolderFile, call.resultPath});
  }
}

void VolumeProfile::Closing(int fd) {
  const auto found = descriptors_.find(fd);
  if (found == descriptors_.end()) return;
  const Shared file = found->second;
  descriptors_.erase(found);
  for (const auto& [other, open] : descriptors_) {
    if (open == file) return;  // another descriptor still holds it
  }
  if (file->writtenSinceFlush) {
    breaches_.push_back(file->path + " written but not flushed before its last descriptor (" +
                        std::to_string(fd) + ") was closed");
  }
}

void VolumeProfile::Transfer(const Call& call, OpenFile& file, bool write, std::int64_t offset) {
  const std::int64_t length = call.args.size() > 2 ? NumberOf(call.args[2]) : -1;
  if (write && call.result > 0) file.writtenSinceFlush = true;
  if (file.kind == Kind::FolderFile) {
    if (write && !VolumeHeld()) Breach(call, file.path + " written outside a run");
    return;
  }
  ++(write ? counts_.writes : counts_.reads);
  const bool block = length == kBlockSize && (offset == 0 || offset == kSecondBlock);
  const bool head = !write && options_.allowHeadRead && length == kHeadSize && offset == 0;
  if (!block && !head) {
    Breach(call, std::string(write ? "writes " : "reads ") + std::to_string(length) +
                     " bytes of the volume at offset " + std::to_string(offset) +
                     ", not one key block");
  } else if (call.result >= 0 && call.result != length) {
    Breach(call, "a key block moved in part");
  }
  if (!write) return;
  if (!file.locked) Breach(call, "the volume written without its lock: outside a run");
  if (!SignalsCaught()) {
    Breach(call, "the volume written while a signal could end the process: outside a run");
  }
  if (block && call.result == length) ++blockWrites_[static_cast<std::uint64_t>(offset)];
}

void VolumeProfile::OnTracked(const Call& call, int fd, const Shared& file) {
  const std::string_view name = call.name;
  const bool done = call.result >= 0 && !call.injected;
  if (name == "pread64" || name == "pwrite64") {
    Transfer(call, *file, name == "pwrite64", call.args.size() > 3 ? NumberOf(call.args[3]) : -1);
  } else if (name == "read" || name == "write") {
    Transfer(call, *file, name == "write", file->position);
    if (call.result > 0) file->position += call.result;
  } else if (name == "lseek") {
    if (done) file->position = call.result;
  } else if (name == "flock" && call.args.size() > 1) {
    if (done && call.args[1].find("LOCK_EX") != std::string::npos) file->locked = true;
    if (done && call.args[1].find("LOCK_UN") != std::string::npos) file->locked = false;
  } else if (name == "fcntl" && call.args.size() > 1) {
    const std::string& command = call.args[1];
    if (command.starts_with("F_DUPFD") && done) {
      Closing(static_cast<int>(call.result));
      descriptors_[static_cast<int>(call.result)] = file;
    } else if (command.find("SETLK") != std::string::npos && done && call.args.size() > 2) {
      if (call.args[2].find("F_WRLCK") != std::string::npos) file->locked = true;
      if (call.args[2].find("F_UNLCK") != std::string::npos) file->locked = false;
    }
  } else if (name == "fsync" || name == "fdatasync") {
    if (call.result == 0 && !call.injected) {
      file->writtenSinceFlush = false;
      if (file->kind == Kind::Volume) ++counts_.flushes;
    }
  } else if (name == "dup" || name == "dup2" || name == "dup3") {
    if (done && call.args.size() > 0 && DescriptorOf(call.args[0]) == fd) {
      Closing(static_cast<int>(call.result));
      descriptors_[static_cast<int>(call.result)] = file;
    }
  } else if (name == "close") {
    Closing(fd);
  } else if (file->kind == Kind::Volume && !kHarmless.contains(name)) {
    Breach(call, "the volume touched by a call that is not a key block transfer");
  } else if (kOtherWrites.contains(name)) {
    if (call.result >= 0) file->writtenSinceFlush = true;
    if (!VolumeHeld()) Breach(call, file->path + " written outside a run");
  }
}

void VolumeProfile::Feed(const Call& call) {
  const std::string_view name = call.name;
  if (name == "rt_sigaction" && call.args.size() > 1 && call.result == 0 && !call.injected) {
    const std::string& action = call.args[1];
    const std::size_t equals = action.find('=');
    if (action.starts_with("{sa_") && equals != std::string::npos) {
      const std::string handler = action.substr(equals + 1, action.find(',') - equals - 1);
      caught_[call.args[0]] = handler != "SIG_DFL" && handler != "SIG_IGN";
    }
  }
  if ((name == "clone" || name == "clone3" || name == "fork" || name == "vfork") &&
      call.result > 0 && !descriptors_.empty()) {
    bool sharesTable = false;
    for (const std::string& arg : call.args) {
      sharesTable = sharesTable || arg.find("CLONE_FILES") != std::string::npos;
    }
    if (!sharesTable)
      Breach(call, "a child process started while the volume or a file beside it was open");
  }
  if (kNameChanges.contains(name)) {
    for (const std::string& path : NamedPaths(call)) {
      if (path == options_.volume) Breach(call, "the volume's name removed, renamed or cut");
    }
  }

  // Every descriptor argument that is one of ours; dup2's and dup3's target is closed first.
  if ((name == "dup2" || name == "dup3") && call.args.size() > 1 && call.result >= 0 &&
      call.result != NumberOf(call.args[0].substr(0, call.args[0].find('<')))) {
    Closing(static_cast<int>(call.result));
  }
  for (const std::string& arg : call.args) {
    const auto fd = DescriptorOf(arg);
    if (!fd) continue;
    const auto found = descriptors_.find(*fd);
    if (found == descriptors_.end()) continue;
    const Shared file = found->second;
    OnTracked(call, *fd, file);
    if (name == "dup2" || name == "dup3" || name == "close") break;  // one descriptor each
  }
  if (IsOpen(name)) Opened(call);
}

std::vector<std::string> VolumeProfile::Finish() {
  while (!descriptors_.empty()) Closing(descriptors_.begin()->first);
  if (counts_.opens != 1) {
    breaches_.push_back("the volume was opened " + std::to_string(counts_.opens) +
                        " times; a run holds it from one open to its close");
  }
  for (const std::int64_t offset : {std::int64_t{0}, kSecondBlock}) {
    const int writes = blockWrites_[static_cast<std::uint64_t>(offset)];
    if (writes != 1) {
      breaches_.push_back("the key block at offset " + std::to_string(offset) + " was written " +
                          std::to_string(writes) + " times, not once");
    }
  }
  return breaches_;
}

}  // namespace profile
