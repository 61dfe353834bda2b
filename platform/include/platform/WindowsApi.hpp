// The Windows API as the program may use it: that of the oldest Windows the manifest claims
// (cmake/Windows.manifest: Windows 7), so that a function of a later one does not compile and is
// looked up at run time instead (GetProcAddress), where the program can do without it. The one
// place that includes windows.h, and the headers that need it after it.
#pragma once

#if !defined(_WIN32)
#error "platform/WindowsApi.hpp is for Windows only"
#endif
#if defined(_WINDOWS_)
#error "windows.h was included before platform/WindowsApi.hpp, for another Windows"
#endif

// The C library's headers set the newest Windows when nothing has been set before them.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // Windows 7
#undef WINVER
#define WINVER _WIN32_WINNT

#include <windows.h>

#if !defined(RC_INVOKED)
// After windows.h, which they need.
#include <bcrypt.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <oleacc.h>
#include <oleidl.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winternl.h>
#endif
