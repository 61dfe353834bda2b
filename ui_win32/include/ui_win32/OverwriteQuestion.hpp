// The question before an irreversible write, as a task dialog modal to the window: the volume's
// path on a line of its own, and three answers, Cancel the default; Escape and the close box
// mean Cancel, and so does a dialog that cannot be shown.
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>

#include "keydata/ModifyFlow.hpp"

namespace ui_win32 {

// The answers' control identifiers (Cancel is IDCANCEL).
inline constexpr int kBackUpAndOverwriteAnswer = 101;
inline constexpr int kOverwriteAnswer = 102;

keydata::OverwriteChoice AskOverwrite(HWND owner, const std::string& volumePath);

}  // namespace ui_win32
