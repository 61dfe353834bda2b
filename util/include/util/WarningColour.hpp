// The warning's red, readable on whatever background the desktop's colours give a window: the
// arithmetic both windows use, each turning its toolkit's colour into Rgb and back.
//
// Promises: a red whose contrast against `background` is at least 4.5:1 (WCAG 2 relative
// luminance, sRGB): pure red where that reaches it, else the least darkened red (on a background
// lighter than red) or the least lightened one, mixed with white so the hue stays red (on a
// darker one), trying the other way where the first cannot reach 4.5:1.
#pragma once

namespace util {

struct Rgb {
  int red;  // each channel 0 to 255
  int green;
  int blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr double kMinimumTextContrast = 4.5;

// WCAG 2 relative luminance of an sRGB colour, from 0 (black) to 1 (white).
double RelativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05), from 1 (the same luminance) to 21 (black against white).
double ContrastRatio(Rgb a, Rgb b);

Rgb WarningRed(Rgb background);

}  // namespace util
