// The owner of one object the system hands out (a handle, a font, memory it allocated): it gives
// the object back exactly once, the way that kind needs, when the owner goes; owners move and
// never copy.
#pragma once

#include "platform/WindowsApi.hpp"

#include <utility>

namespace platform::win32 {

// `Traits` names the value's type, the value that holds nothing, and how the object is given
// back.
template <typename Traits>
class Owned {
 public:
  using Value = typename Traits::Value;

  Owned() noexcept = default;
  explicit Owned(Value value) noexcept : value_(value) {}
  ~Owned() { Reset(); }
  Owned(Owned&& other) noexcept : value_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Value Get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return Traits::Holds(value_); }

  // Where a function that hands out an object through a pointer puts it.
  Value* Out() noexcept {
    Reset();
    return &value_;
  }
  // Hands the object over to a caller that gives it back itself.
  Value Release() noexcept { return std::exchange(value_, Traits::kNone); }
  void Reset(Value value = Traits::kNone) noexcept {
    if (Traits::Holds(value_)) Traits::GiveBack(value_);
    value_ = value;
  }

 private:
  Value value_ = Traits::kNone;
};

// The common kind: null holds nothing, and `Free` gives the object back.
template <typename Pointer, auto Free>
struct NullTraits {
  using Value = Pointer;
  static constexpr Value kNone = nullptr;
  static bool Holds(Value value) noexcept { return value != nullptr; }
  static void GiveBack(Value value) noexcept { static_cast<void>(Free(value)); }
};
template <typename Pointer, auto Free>
using OwnedBy = Owned<NullTraits<Pointer, Free>>;

// A kernel handle. Functions mark a failure either with INVALID_HANDLE_VALUE (CreateFileW) or
// with NULL (OpenProcessToken): neither is held.
struct HandleTraits {
  using Value = HANDLE;
  static inline const Value kNone = INVALID_HANDLE_VALUE;
  static bool Holds(Value value) noexcept { return value != nullptr && value != kNone; }
  static void GiveBack(Value value) noexcept { static_cast<void>(::CloseHandle(value)); }
};
using Handle = Owned<HandleTraits>;

// Memory the system allocated with LocalAlloc for the caller (a string SID, a security
// descriptor, a formatted message, an argument list).
template <typename Pointer>
using LocalMemory = OwnedBy<Pointer, &::LocalFree>;

}  // namespace platform::win32
