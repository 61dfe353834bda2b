#include "tests/support/TempDir.hpp"

#include <chrono>
#include <iostream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/Leftovers.hpp"

namespace testsupport {

TempDir::TempDir() {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  // Once a process, before its first folder; not again from within the release itself, whose
  // unmount of a FUSE folder runs fusermount, a process whose output is caught in a folder of
  // its own (a once_flag would wait for itself there, for ever).
  static std::mutex releasing;
  static bool released = false;
  thread_local bool inRelease = false;
  if (!inRelease) {
    const std::lock_guard<std::mutex> hold(releasing);
    if (!released) {
      inRelease = true;
      for (const Released& folder : ReleaseLeftovers(temp)) std::cerr << Describe(folder) << '\n';
      inRelease = false;
      released = true;
    }
  }
  // A name nobody else has, made by create_directory, which fails for one that exists.
  std::random_device random;
  const std::string prefix = "vbtest-" + OwnIdentity() + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = temp / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code error;
  RemoveTree(path_, error);
#if defined(_WIN32)
  // Until it is gone, half a minute at most: on Windows a file stays while any handle to it is
  // open, and wine may close a process's handles only just after the process has ended (a
  // captured output file was seen left so).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (error && std::filesystem::exists(path_) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RemoveTree(path_, error);
  }
#endif
}

}  // namespace testsupport
