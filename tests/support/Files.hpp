// Real files for tests: contents that tell every byte apart, whole-file reads, descriptor counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FaultInjection.hpp"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Bytes of a fixed, seed-dependent pattern in which neighbouring blocks differ.
Bytes Pattern(std::size_t size, std::uint32_t seed);

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length);

// Descriptors (on Windows: handles) this process holds now.
std::size_t OpenDescriptorCount();

// Installs a fault hook for the lifetime of the object.
class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(platform::fault::Hook hook) {
    platform::fault::SetHook(std::move(hook));
  }
  ~ScopedFaultHook() { platform::fault::SetHook({}); }
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

#if !defined(_WIN32)
// Runs `body` in a forked child and returns its exit status (or 128 + signal).
int RunInChild(const std::function<int()>& body);
#endif

}  // namespace testsupport
