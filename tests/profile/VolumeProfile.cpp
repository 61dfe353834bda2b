/*
 * Replays a trace as a small model of the process: which descriptors lead to the volume, its
 * folder or a file in it, which signals are held, and how far the journal has come. Feed updates
 * signal state first, then checks names, then passes the call to OnTracked for its tracked
 * descriptors, and records a new open last. Transfer judges reads and writes against that state,
 * and Closing checks the flush when a file's last descriptor goes. Breaches gather in one list
 * without stopping the replay, and Finish adds those that show only at the end. Calls must be fed
 * in trace order, because the rules compare each call with what came before.
 */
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
// The second block ends the head: 6144 + 1056 = 7200.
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

// Gives -1 unless the whole text is a decimal number. No permitted length or offset is -1, so an
// argument that cannot be read fails the checks in Transfer instead of passing them.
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
    // A string strace cut short ends in dots, not in a quote, so shortened data buffers are passed
    // over here.
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') continue;
    std::string path = arg.substr(1, arg.size() - 2);
    if (!path.starts_with('/') && i > 0) {
      const std::string& before = call.args[i - 1];
      const std::size_t open = before.find('<');
      if (open != std::string::npos && before.ends_with('>')) {
        // "AT_FDCWD</w>" followed by "volume.bxf" gives "/w/volume.bxf". With no annotated
        // directory before it, a relative path stays relative and will not match the volume's full
        // path.
        path = before.substr(open + 1, before.size() - open - 2) + "/" + path;
      }
    }
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

VolumeProfile::VolumeProfile(ProfileOptions options) : options_(std::move(options)) {
  // "/w/volume.bxf" gives "/w", without a trailing slash; Opened compares the folder itself with
  // this form and adds the slash to match files in it.
  folder_ = options_.volume.substr(0, options_.volume.rfind('/'));
}

bool VolumeProfile::VolumeHeld() const {
  for (const auto& [fd, file] : descriptors_) {
    // The lock is a property of the open file, so it still counts after the descriptor that took
    // it is closed, as long as a duplicate remains.
    if (file->kind == Kind::Volume && file->locked) return true;
  }
  return false;
}

bool VolumeProfile::SignalsCaught(int pid) const {
  // Handlers are looked up for the whole program, masks for the writing thread alone. A thread
  // with no mask change of its own in the trace counts as blocking nothing.
  const auto mask = blocked_.find(pid);
  for (const std::string_view signal : kHeldSignals) {
    const auto found = caught_.find(std::string(signal));
    const bool handled = found != caught_.end() && found->second;
    const bool blocked = mask != blocked_.end() && mask->second.Blocks(signal.substr(3));
    // Each signal may be held either way, so a mix of handlers and blocked signals passes; one
    // signal held by neither is enough to fail.
    if (!handled && !blocked) return false;
  }
  return true;
}

bool VolumeProfile::SignalMask::Blocks(std::string_view name) const {
  // With [INT], INT is listed and allBut is false, so it is blocked. With ~[KILL STOP], INT is not
  // listed but allBut is true, so it is blocked too, while KILL is not.
  return listed.contains(std::string(name)) != allBut;
}

// strace writes a set as "[INT TERM]", or as "~[KILL STOP]" for all signals but those.
VolumeProfile::SignalMask VolumeProfile::SignalMask::Parse(std::string_view text) {
  SignalMask mask;
  mask.allBut = text.starts_with("~");
  const std::size_t open = text.find('[');
  const std::size_t close = text.rfind(']');
  // Text without brackets leaves the list empty; "[]" does the same by way of an empty `names`.
  if (open == std::string_view::npos || close == std::string_view::npos) return mask;
  std::string_view names = text.substr(open + 1, close - open - 1);
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    mask.listed.insert(std::string(names.substr(0, blank)));
    names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
  }
  return mask;
}

void VolumeProfile::MaskChanged(const Call& call) {
  // Feed has already made sure that there are two arguments and that the call took effect. A
  // thread seen for the first time starts from an empty mask.
  SignalMask& mask = blocked_[call.pid];
  const SignalMask given = SignalMask::Parse(call.args[1]);
  const std::string& how = call.args[0];
  if (how == "SIG_SETMASK" || given.allBut) {
    if (how != "SIG_UNBLOCK") mask = given;  // a complement is only ever set or blocked whole
    return;
  }
  // When the mask is a complement, its list holds the exceptions, so the edits are reversed:
  // blocking USR1 on ~[KILL USR1] erases it to leave ~[KILL], and unblocking it inserts it again.
  for (const std::string& name : given.listed) {
    if (how == "SIG_BLOCK" && !mask.allBut) mask.listed.insert(name);
    if (how == "SIG_BLOCK" && mask.allBut) mask.listed.erase(name);
    if (how == "SIG_UNBLOCK" && !mask.allBut) mask.listed.erase(name);
    if (how == "SIG_UNBLOCK" && mask.allBut) mask.listed.insert(name);
  }
}

void VolumeProfile::Breach(const Call& call, const std::string& what) {
  breaches_.push_back(what + ": " + Shown(call));
}

void VolumeProfile::Opened(const Call& call) {
  // A failed open creates no descriptor, and a result without an annotated path cannot be matched
  // to a file.
  if (call.result < 0 || call.resultPath.empty()) return;
  const int fd = static_cast<int>(call.result);
  // This must come before the path is examined: even if the new file lies outside the folder, the
  // old entry under this number has to go, and its flush has to be checked.
  Closing(fd);  // a number reused without a close we saw
  if (call.resultPath == options_.volume) {
    ++counts_.opens;
    for (const std::string& arg : call.args) {
      if (arg.find("O_TRUNC") != std::string::npos) Breach(call, "the volume opened to be cut");
    }
    descriptors_[fd] = std::make_shared<OpenFile>(OpenFile{Kind::Volume, call.resultPath});
  } else if (call.resultPath.starts_with(folder_ + "/")) {
    descriptors_[fd] = std::make_shared<OpenFile>(OpenFile{Kind::FolderFile, call.resultPath});
  } else if (call.resultPath == folder_) {
    descriptors_[fd] = std::make_shared<OpenFile>(OpenFile{Kind::Folder, call.resultPath});
  }
}

void VolumeProfile::Closing(int fd) {
  const auto found = descriptors_.find(fd);
  if (found == descriptors_.end()) return;
  // A copy of the shared pointer keeps the open file alive after its table entry is erased, for
  // the comparison and the flush check below.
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
  // The length asked for is the third argument of all four transfer calls. It is judged apart from
  // the result, so a short transfer is still recognized as a key block.
  const std::int64_t length = call.args.size() > 2 ? NumberOf(call.args[2]) : -1;
  if (write && call.result > 0) file.writtenSinceFlush = true;
  // Files beside the volume may be read freely and written in any size; only the time of the write
  // matters.
  if (file.kind == Kind::FolderFile) {
    if (write && !VolumeHeld()) Breach(call, file.path + " written outside a run");
    return;
  }
  ++(write ? counts_.writes : counts_.reads);
  const bool block = length == kBlockSize && (offset == 0 || offset == kSecondBlock);
  // The larger reads are exact as well: 7200 bytes at offset 0, or 6144 - 1056 = 5088 bytes at
  // offset 1056. Neither option permits a write.
  const bool head =
      !write &&
      ((options_.allowHeadRead && length == kHeadSize && offset == 0) ||
       (options_.allowBetweenRead && offset == kBlockSize && length == kSecondBlock - kBlockSize));
  if (!block && !head) {
    // A failed call reports -1 and is not a partial move, but 512 bytes out of 1056 is one.
    Breach(call, std::string(write ? "writes " : "reads ") + std::to_string(length) +
                     " bytes of the volume at offset " + std::to_string(offset) +
                     ", not one key block");
  } else if (call.result >= 0 && call.result != length) {
    Breach(call, "a key block moved in part");
  }
  if (!write) return;
  // Only the first write is checked against the journal, so a run without one gets a single breach
  // instead of one for each block.
  if (!journalDurable_ && !volumeWritten_) {
    Breach(call, "the volume written before its journal and its name were flushed");
  }
  volumeWritten_ = true;
  // Any further write undoes an earlier flush, so the journal may not be removed until the volume
  // is flushed again.
  volumeFlushed_ = false;
  if (!file.locked) Breach(call, "the volume written without its lock: outside a run");
  if (!SignalsCaught(call.pid)) {
    Breach(call, "the volume written while a signal could end the process: outside a run");
  }
  // Only complete block writes are counted, under their offset; Finish compares these counts with
  // the number expected.
  if (block && call.result == length) ++blockWrites_[static_cast<std::uint64_t>(offset)];
}

void VolumeProfile::OnTracked(const Call& call, int fd, const Shared& file) {
  const std::string_view name = call.name;
  const bool done = call.result >= 0 && !call.injected;
  if (name == "pread64" || name == "pwrite64") {
    // The positioned calls carry their own offset and leave file->position alone; read and write
    // below use that position and move it on by the bytes actually transferred.
    Transfer(call, *file, name == "pwrite64", call.args.size() > 3 ? NumberOf(call.args[3]) : -1);
  } else if (name == "read" || name == "write") {
    Transfer(call, *file, name == "write", file->position);
    if (call.result > 0) file->position += call.result;
  } else if (name == "lseek") {
    // The result of lseek is the new offset from the start of the file, so the way the move was
    // expressed does not matter.
    if (done) file->position = call.result;
  } else if (name == "flock" && call.args.size() > 1) {
    // Found as a substring because flags are printed together, as in "LOCK_EX|LOCK_NB".
    if (done && call.args[1].find("LOCK_EX") != std::string::npos) file->locked = true;
    if (done && call.args[1].find("LOCK_UN") != std::string::npos) file->locked = false;
  } else if (name == "fcntl" && call.args.size() > 1) {
    const std::string& command = call.args[1];
    if (command.starts_with("F_DUPFD") && done) {
      Closing(static_cast<int>(call.result));
      // Both numbers now share one OpenFile, so a position, lock or unflushed write made through
      // either is seen through both.
      descriptors_[static_cast<int>(call.result)] = file;
    } else if (command.find("SETLK") != std::string::npos && done && call.args.size() > 2) {
      if (call.args[2].find("F_WRLCK") != std::string::npos) file->locked = true;
      if (call.args[2].find("F_UNLCK") != std::string::npos) file->locked = false;
    }
  } else if (name == "fsync" || name == "fdatasync") {
    if (call.result == 0 && !call.injected) {
      file->writtenSinceFlush = false;
      if (file->kind == Kind::Volume) {
        ++counts_.flushes;
        // A flush before the first write leaves this false, so it cannot stand in for the flush
        // needed after the writes.
        volumeFlushed_ = volumeWritten_;
      }
      if (file->kind == Kind::Folder) {
        // A folder flush makes durable only the name changes that came before it. The flags stay
        // set, so later flushes do no harm.
        journalDurable_ = journalDurable_ || journalNamed_;
        removalDurable_ = removalDurable_ || journalRemoved_;
      }
    }
  } else if (name == "dup" || name == "dup2" || name == "dup3") {
    // Only the source descriptor leads to a copy; a tracked descriptor in the target position must
    // not be taken for it.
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
    // "{sa_handler=0x5600, sa_mask=[]" yields "0x5600", the text between the first '=' and the
    // first comma. A NULL action only asks for the current handler and fails the prefix test. A
    // later SIG_DFL or SIG_IGN clears the entry.
    if (action.starts_with("{sa_") && equals != std::string::npos) {
      const std::string handler = action.substr(equals + 1, action.find(',') - equals - 1);
      caught_[call.args[0]] = handler != "SIG_DFL" && handler != "SIG_IGN";
    }
  }
  if (name == "rt_sigprocmask" && call.args.size() > 1 && call.result == 0 && !call.injected &&
      call.args[1] != "NULL") {
    MaskChanged(call);
  }
  if ((name == "clone" || name == "clone3" || name == "fork" || name == "vfork") &&
      call.result > 0 && !descriptors_.empty()) {
    // Without CLONE_FILES the child gets its own copy of the descriptor table, which the single
    // table kept here could not follow. A thread shares the table and passes.
    bool sharesTable = false;
    for (const std::string& arg : call.args) {
      sharesTable = sharesTable || arg.find("CLONE_FILES") != std::string::npos;
    }
    if (!sharesTable)
      Breach(call, "a child process started while the volume or a file beside it was open");
  }
  // The result is not consulted, so even a failed attempt on the volume's name is a breach, as is
  // renaming another file onto it.
  if (kNameChanges.contains(name)) {
    for (const std::string& path : NamedPaths(call)) {
      if (path == options_.volume) Breach(call, "the volume's name removed, renamed or cut");
    }
  }
  if (call.result == 0 && !call.injected) {
    const std::vector<std::string> paths = NamedPaths(call);
    // The last path is the target of a link or rename and the sole path of an unlink, so renaming
    // the journal to another name does not count as naming it.
    const bool journal = !paths.empty() && paths.back() == options_.volume + ".kdjournal";
    if (journal &&
        (name == "linkat" || name == "link" || name == "renameat2" || name == "rename")) {
      JournalNamed(call);
    }
    if (journal && (name == "unlink" || name == "unlinkat")) JournalRemoved(call);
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
    // The copy is needed because OnTracked may erase the very table entry this pointer came from.
    const Shared file = found->second;
    OnTracked(call, *fd, file);
    if (name == "dup2" || name == "dup3" || name == "close") break;  // one descriptor each
  }
  // Opened runs last, so a directory descriptor among the arguments is looked up before the result
  // can replace an entry.
  if (IsOpen(name)) Opened(call);
}

// A journal's name is given only to a file already whole on the disk.
void VolumeProfile::JournalNamed(const Call& call) {
  // The call may name its source only as "/proc/self/fd/4", which is not matched to a descriptor
  // here. Every open file of the folder must therefore be flushed at this moment.
  for (const auto& [fd, file] : descriptors_) {
    if (file->kind == Kind::FolderFile && file->writtenSinceFlush) {
      Breach(call, "the journal named before it was flushed");
    }
  }
  if (volumeWritten_) Breach(call, "the journal named after the volume was written");
  journalNamed_ = true;
}

void VolumeProfile::JournalRemoved(const Call& call) {
  if (!journalNamed_) return;  // an interrupted run's journal, or an invalid one
  if (!volumeFlushed_) Breach(call, "the journal removed before the volume was flushed");
  journalRemoved_ = true;
}

std::vector<std::string> VolumeProfile::Finish() {
  while (!descriptors_.empty()) Closing(descriptors_.begin()->first);
  if (counts_.opens != 1) {
    breaches_.push_back("the volume was opened " + std::to_string(counts_.opens) +
                        " times; a run holds it from one open to its close");
  }
  // A block that was never written has no entry and reads as 0. With secondBlockOnly, 0 is what
  // offset 0 must show, while offset 6144 still needs exactly 1.
  for (const std::int64_t offset : {std::int64_t{0}, kSecondBlock}) {
    const int writes = blockWrites_[static_cast<std::uint64_t>(offset)];
    const int expected = offset == 0 && options_.secondBlockOnly ? 0 : 1;
    if (writes != expected) {
      breaches_.push_back("the key block at offset " + std::to_string(offset) + " was written " +
                          std::to_string(writes) + " times, not " +
                          (expected ? "once" : "never: it does not change"));
    }
  }
  // The two ends exclude each other: a journal that was never removed is reported once, without a
  // second breach about the flush of its removal.
  if (journalNamed_ && !journalRemoved_) breaches_.push_back("the journal was not removed");
  if (journalRemoved_ && !removalDurable_) {
    breaches_.push_back("the folder was not flushed after the journal's removal");
  }
  return breaches_;
}

}  // namespace profile
