#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/Leftovers.hpp"
#include "tests/support/Process.hpp"

namespace testsupport {
namespace {

// The time process `pid` started (clock ticks since boot, field 22 of /proc/PID/stat), or ""
// when there is no such process.
std::string StartTime(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return "";
  // The name, field 2, is in parentheses and may hold anything: the fields after it count from
  // its last ')', which is followed by field 3.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
  }
  return field;
}

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, line feeds and backslashes as
// octal escapes.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

std::string OwnIdentity() {
  const std::string pid = std::to_string(::getpid());
  return pid + "-" + StartTime(pid);
}

bool Runs(const std::string& identity) {
  const std::size_t dash = identity.find('-');
  const std::string start = StartTime(identity.substr(0, dash));
  return !start.empty() && start == identity.substr(dash + 1);
}

bool OwnedByThisAccount(const std::filesystem::path& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid();
}

std::vector<std::string> MountsUnder(const std::filesystem::path& folder) {
  std::vector<std::string> mounts;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int number = 1; number <= 5 && fields >> field; ++number) {
    }
    const std::string point = Unescaped(field);
    if (Within(point, folder)) mounts.push_back(point);
  }
  std::sort(mounts.begin(), mounts.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return mounts;
}

void Unmount(const std::filesystem::path& folder, Released& released) {
  for (const std::string& point : MountsUnder(folder)) {
    // Root unmounts anything; an ordinary user, a FUSE file system of theirs, through the setuid
    // helper. Lazily: a daemon left behind by the killed test may hold it still.
    const bool gone = ::umount2(point.c_str(), MNT_DETACH) == 0 ||
                      RunProcess({"/usr/bin/fusermount3", "-u", "-z", point}).exitCode == 0 ||
                      RunProcess({"/usr/bin/fusermount", "-u", "-z", point}).exitCode == 0;
    if (gone) released.unmounted.push_back(point);
  }
}

std::vector<AttachedLoop> LoopDevices() {
  std::vector<AttachedLoop> devices;
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/sys/block", error)) {
    std::ifstream file(device.path() / "loop" / "backing_file");
    std::string backing;
    if (std::getline(file, backing)) {
      devices.push_back({"/dev/" + device.path().filename().string(), backing});
    }
  }
  return devices;
}

bool Detach(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool detached = ::ioctl(fd, LOOP_CLR_FD, 0) == 0;
  ::close(fd);
  return detached;
}

void RemoveTree(const std::filesystem::path& folder, std::error_code& error) {
  std::filesystem::remove_all(folder, error);
}

}  // namespace testsupport
