// Internal to the Windows platform layer: UTF-8 paths as the W functions take them, Win32 errors
// and NTSTATUS values as the error codes the rest of the program compares and shows, and an owner
// for each kind of object the system hands out, so that none outlives its use.
#pragma once

#include <windows.h>

#include <string>
#include <system_error>
#include <utility>

#include "platform/Errors.hpp"
#include "platform/File.hpp"

namespace platform::win32 {

// The UTF-8 `path` as UTF-16, strictly: an invalid sequence or a NUL is an error, never a guess.
// A long absolute path gets the \\?\ prefix, past MAX_PATH.
std::error_code WidePath(const std::string& path, std::wstring& wide);

// A Win32 error code as an error code: the common ones as the portable conditions (so a reason
// reads the same as on Linux), a sharing or lock violation as Errc::InUse, the rest in a category
// that shows the system's own text for them.
std::error_code FromWin32(DWORD error);

inline std::error_code LastError() { return FromWin32(::GetLastError()); }

// An NTSTATUS (what BCrypt and ntdll return) as an error code: as its Win32 counterpart where it
// has one, so that it compares and reads as that; else in a category of its own that shows it.
std::error_code FromNtStatus(LONG status);

// Which file a handle reaches: its volume's serial number and its index there. `attributes`,
// when given, gets the file's attributes too.
std::error_code IdentityOf(HANDLE handle, FileId& id, DWORD* attributes = nullptr);

// Owns one object the system handed out and gives it back when it goes. `Traits` names the
// value's type, the value that holds nothing, and how the object is given back.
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
// descriptor, a formatted message).
template <typename Pointer>
struct LocalTraits {
  using Value = Pointer;
  static constexpr Value kNone = nullptr;
  static bool Holds(Value value) noexcept { return value != nullptr; }
  static void GiveBack(Value value) noexcept { static_cast<void>(::LocalFree(value)); }
};
template <typename Pointer>
using LocalMemory = Owned<LocalTraits<Pointer>>;

// A protected DACL that grants the user running the program everything and inherits nothing:
// what mode 0600 is on Linux. For the files that hold key blocks.
std::error_code OwnerOnlyDescriptor(LocalMemory<PSECURITY_DESCRIPTOR>& descriptor);

}  // namespace platform::win32
