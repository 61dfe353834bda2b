// Internal to the Windows platform layer: UTF-8 paths as the W functions take them, and Win32
// errors as the error codes the rest of the program compares and shows.
#pragma once

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/Errors.hpp"

namespace platform::win32 {

// The UTF-8 `path` as UTF-16, strictly: an invalid sequence or a NUL is an error, never a guess.
// A long absolute path gets the \\?\ prefix, past MAX_PATH.
std::error_code WidePath(const std::string& path, std::wstring& wide);

// A Win32 error code as an error code: the common ones as the portable conditions (so a reason
// reads the same as on Linux), a sharing or lock violation as Errc::InUse, the rest as they are.
std::error_code FromWin32(DWORD error);

inline std::error_code LastError() { return FromWin32(::GetLastError()); }

}  // namespace platform::win32
