/*
 * Turns Win32 and NTSTATUS failures into std::error_code values, and uses them to report on two
 * handle and security queries. NTSTATUS values go through their Win32 counterpart into the same
 * switch, so both kinds compare alike. The queries return through LastError(), which must read the
 * thread's last error before another system call replaces it.
 */
#include "Win32_windows.hpp"

// After windows.h, which they need.
#include <sddl.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/Utf16.hpp"

namespace platform::win32 {
namespace {

// An NTSTATUS that has no Win32 counterpart: shown by its number, as the system documents it.
class NtStatusCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "ntstatus"; }
  std::string message(int value) const override {
    char text[32];
    // The cast keeps the 32 bits of a negative value: -1073741823 shows as 0xC0000001.
    std::snprintf(text, sizeof text, "NTSTATUS 0x%08lX", static_cast<unsigned long>(value));
    return text;
  }
};

const std::error_category& NtStatus() noexcept {
  // Error categories compare by address, so every code must refer to this one instance.
  static const NtStatusCategory category;
  return category;
}

}  // namespace

std::error_code FromWin32(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Errc::InUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(std::errc::filename_too_long);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::make_error_code(std::errc::not_enough_memory);
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return std::make_error_code(std::errc::io_error);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // the reading end of a pipe was closed
      return std::make_error_code(std::errc::broken_pipe);
    case ERROR_INVALID_HANDLE:
      return std::make_error_code(std::errc::bad_file_descriptor);
    default:
      // The number is kept only here; the cases above fold several codes into one condition.
      return {static_cast<int>(error), std::system_category()};
  }
}

std::error_code FromNtStatus(LONG status) {
  // The sign bit marks warnings as well as errors, so a warning such as 0x80000005 goes on as a
  // failure.
  if (status >= 0) return {};  // success and informational values
  const DWORD counterpart = ::RtlNtStatusToDosError(status);
  // ERROR_MR_MID_NOT_FOUND is the answer for a status without a counterpart.
  if (counterpart != ERROR_MR_MID_NOT_FOUND) return FromWin32(counterpart);
  return {static_cast<int>(status), NtStatus()};
}

std::error_code IdentityOf(HANDLE handle, FileId& id, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return LastError();
  // Widened before the shift, which a 32-bit value could not take: high 1 and low 2 give
  // 0x100000002.
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return {};
}

std::error_code OwnerOnlyDescriptor(LocalMemory<PSECURITY_DESCRIPTOR>& descriptor) {
  Handle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Out())) return LastError();
  DWORD size = 0;
  // Expected to fail: with no buffer it only reports the size needed, which varies with the SID's
  // length.
  static_cast<void>(::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size));
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
    return LastError();
  }
  LocalMemory<LPWSTR> sid;
  // The SID pointer leads into `buffer`, which must therefore outlive this call.
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                sid.Out())) {
    return LastError();
  }
  // P blocks inherited entries; the single A entry allows FA, full file access, to this SID alone.
  const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sid.Get() + L")";
  // Out() first frees any descriptor the caller's owner already held.
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              descriptor.Out(), nullptr)) {
    return LastError();
  }
  return {};
}

}  // namespace platform::win32
