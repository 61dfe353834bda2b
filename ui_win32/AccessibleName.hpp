// A name for assistive technology where a control's caption does not say what it does (a "..."
// button). The control answers the system's request for its accessible object (WM_GETOBJECT)
// with the standard one, its name replaced; everything else (role, state, the default action,
// where it is) stays the system's. Controls whose captions say it, access keys included, keep
// those.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

// For as long as the control lives; `name` must live as long (a literal). False, and the
// caption's name, when it cannot be given.
bool GiveAccessibleName(HWND control, const wchar_t* name);

}  // namespace ui_win32
