/*
 * Works out a per-user folder path from the LOCALAPPDATA environment variable and makes sure a
 * directory stands there. StateFolderPath only builds the UTF-8 string and touches no disk;
 * StateFolder calls it first, widens the result, then creates the last path component alone, so
 * the parent must already exist.
 */
#include "platform/WindowsApi.hpp"

#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/StateFolder.hpp"
#include "platform/Utf16.hpp"

namespace platform {

std::error_code StateFolderPath(const std::string& program, std::string& folder) noexcept {
  const DWORD needed = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (needed == 0) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::wstring local(needed, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), needed);
  // The sizing call counts the terminating null, this one doesn't: 20 characters give needed 21,
  // written 20. A value that grew in between gives written >= needed.
  if (written == 0 || written >= needed) return win32::LastError();
  local.resize(written);
  folder = ToUtf8(local) + "\\" + program;
  return {};
}

// %LOCALAPPDATA% is the user's own: a folder made in it inherits a DACL for its owner.
std::error_code StateFolder(const std::string& program, std::string& folder) noexcept {
  if (const std::error_code error = StateFolderPath(program, folder)) return error;
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(folder, wide)) return error;
  if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return win32::LastError();
  }
  // ERROR_ALREADY_EXISTS is also reported when a plain file has the name, so the type is checked
  // here.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

}  // namespace platform
