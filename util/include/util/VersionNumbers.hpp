// The four version numbers of an executable, as its package metadata note (Windows: its version
// resource) holds them; what every reader of them gives. Free of Qt, so that a program can read
// its own version without loading Qt.
#pragma once

#include <cstdint>

namespace util {

struct VersionNumbers {
  std::uint16_t major;
  std::uint16_t minor;
  std::uint16_t release;
  std::uint16_t build;
  friend bool operator==(const VersionNumbers&, const VersionNumbers&) = default;
};

}  // namespace util
