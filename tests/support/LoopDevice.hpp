// A loop device over a file of the test's own, made as root and detached at the end; Path() is
// empty when none could be made, and Error() says why.
#pragma once

#include <string>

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

  // Detached before the end, for a test of what follows.
  void Detach() {
    if (!path_.empty()) static_cast<void>(RunProcess({"/usr/sbin/losetup", "--detach", path_}));
    path_.clear();
  }

 private:
  std::string path_;
  std::string error_;
};

}  // namespace testsupport
