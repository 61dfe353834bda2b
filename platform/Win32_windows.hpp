// Internal to the Windows platform layer: Win32 errors and NTSTATUS values as the error codes the
// rest of the program compares and shows, and which file a handle reaches. Paths as the W
// functions take them are platform/Path.hpp's; the owners of what the system hands out,
// platform/Owned.hpp's.
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "platform/Errors.hpp"
#include "platform/File.hpp"
#include "platform/Owned.hpp"
#include "platform/Path.hpp"  // WidePath

namespace platform::win32 {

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

// A protected DACL that grants the user running the program everything and inherits nothing:
// what mode 0600 is on Linux. For the files that hold key blocks.
std::error_code OwnerOnlyDescriptor(LocalMemory<PSECURITY_DESCRIPTOR>& descriptor);

}  // namespace platform::win32
