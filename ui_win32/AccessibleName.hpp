// A name for assistive technology where a control's caption does not say what it does (a "..."
// button). The control answers the system's request for its accessible object (WM_GETOBJECT)
// with the standard one, its name replaced (NamedAccessible, which forwards every other call);
// everything else (role, state, the default action, where it is) stays the system's. Controls
// whose captions say it, access keys included, keep those.
//
// Why not the system's direct annotation (IAccPropServices::SetHwndPropStr with
// PROPID_ACC_NAME), a few lines instead of a forwarder: wine, where the Windows build is tested,
// does not implement it. Under wine 8.0 the call reaches a stub
// ("fixme:oleacc:AccPropServices_SetHwndPropStr") and the buttons stay named "...", so the
// window's tests could not tell a named button from an unnamed one.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

// For as long as the control lives; `name` must live as long (a literal). False, and the
// caption's name, when it cannot be given.
bool GiveAccessibleName(HWND control, const wchar_t* name);

}  // namespace ui_win32
