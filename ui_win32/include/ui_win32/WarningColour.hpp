// The warning's text colour: red, as the form has it, yet legible on whatever background the
// colour scheme gives the dialog.
//
// Promises: the colour has a contrast ratio of at least kMinimumContrast against the background
// (relative luminance, sRGB); it is pure red wherever pure red reaches that, else the brightest
// darker red that does, and only on a background too dark for any red the least lightened red.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

inline constexpr double kMinimumContrast = 4.5;

// From 1 (the same luminance) to 21 (black against white).
double ContrastRatio(COLORREF first, COLORREF second);

COLORREF WarningColour(COLORREF background);

}  // namespace ui_win32
