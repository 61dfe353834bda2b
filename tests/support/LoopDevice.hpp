// A loop device over a file of the test's own, made as root and detached at the end; Path() is
// empty when none could be made, and Error() says why.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/Process.hpp"

namespace testsupport {

class LoopDevice {
 public:
  explicit LoopDevice(const std::string& backing) {
    const auto result = RunProcess({"/usr/sbin/losetup", "--find", "--show", backing});
    if (result.exitCode == 0 && !result.out.empty())
      path_ = result.out.substr(0, result.out.find('\n'));
    else
      error_ = result.err;
  }
  ~LoopDevice() { Detach(); }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

  // Detached before the end, for a test of what follows; returns once the kernel has let go of
  // it (a device another opener, udev probing it say, still holds goes only when it is closed),
  // a minute at most.
  void Detach() {
    if (path_.empty()) return;
    static_cast<void>(RunProcess({"/usr/sbin/losetup", "--detach", path_}));
    const std::string backing =
        "/sys/block/" + path_.substr(path_.rfind('/') + 1) + "/loop/backing_file";
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::filesystem::exists(backing) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    path_.clear();
  }

 private:
  std::string path_;
  std::string error_;
};

}  // namespace testsupport
