// The Windows API as the program may use it: that of the oldest Windows the manifest claims
// (cmake/Windows.manifest: Windows 7), so that a function of a later one does not compile and is
// looked up at run time instead (GetProcAddress), where the program can do without it. The one
// place that includes windows.h. Each file includes after it the further headers it needs
// (bcrypt.h, sddl.h; a window's commctrl.h, commdlg.h and the like), so that the OS layer
// brings no window's headers to whoever includes it.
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
