// The warning's red, readable on whatever background the desktop's palette gives the window.
//
// Promises: a red whose contrast against `background` is at least 4.5:1 (WCAG 2 relative
// luminance): pure red where that reaches it, else the least darkened red (on a light
// background) or the least lightened one (on a dark background) that does.
#pragma once

#include <QColor>

namespace ui {

inline constexpr double kMinimumTextContrast = 4.5;

// WCAG 2 relative luminance of an sRGB colour, from 0 (black) to 1 (white).
double RelativeLuminance(const QColor& colour);
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

QColor WarningRed(const QColor& background);

}  // namespace ui
