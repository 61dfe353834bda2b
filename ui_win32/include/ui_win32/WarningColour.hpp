// The warning's text colour for the dialog: util/WarningColour.hpp's red, on the colour the
// scheme gives the dialog's background.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

COLORREF WarningColour(COLORREF background);

}  // namespace ui_win32
