#include "platform/WindowsApi.hpp"

#include "Win32_windows.hpp"
#include "platform/Path.hpp"
#include "platform/Utf16.hpp"

namespace platform::win32 {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// A full path with the prefix: \\server\share as \\?\UNC\server\share.
std::wstring WithLongPrefix(std::wstring_view fullPath) {
  if (fullPath.starts_with(kLongPrefix)) return std::wstring(fullPath);
  if (fullPath.starts_with(L"\\\\")) {
    return std::wstring(kLongUncPrefix) + std::wstring(fullPath.substr(2));
  }
  return std::wstring(kLongPrefix) + std::wstring(fullPath);
}

}  // namespace

std::error_code WidePath(const std::string& path, std::wstring& wide, WideForm form) {
  if (const std::error_code error = ToUtf16Strict(path, wide)) return error;
  if (wide.starts_with(kLongPrefix)) return {};
  if (form == WideForm::AsGiven && wide.size() < MAX_PATH - 12) return {};
  // Past MAX_PATH only a full path with the \\?\ prefix reaches the file; the prefix also turns
  // off the W functions' own normalising, so the path is made full first.
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return LastError();
  std::wstring full(needed, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return LastError();
  full.resize(written);
  wide = WithLongPrefix(full);
  return {};
}

std::wstring WithoutLongPrefix(std::wstring_view path) {
  if (path.starts_with(kLongUncPrefix)) {
    return L"\\\\" + std::wstring(path.substr(kLongUncPrefix.size()));
  }
  if (path.starts_with(kLongPrefix)) return std::wstring(path.substr(kLongPrefix.size()));
  return std::wstring(path);
}

}  // namespace platform::win32
