#include "ui_win32/WarningColour.hpp"

#include <algorithm>
#include <cmath>

namespace ui_win32 {
namespace {

double Linear(BYTE channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF colour) {
  return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
         0.0722 * Linear(GetBValue(colour));
}

}  // namespace

double ContrastRatio(COLORREF first, COLORREF second) {
  const double a = Luminance(first);
  const double b = Luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

COLORREF WarningColour(COLORREF background) {
  // Darker reds first: on the light backgrounds of most schemes they keep the hue.
  for (int red = 255; red >= 0; --red) {
    const COLORREF colour = RGB(red, 0, 0);
    if (ContrastRatio(colour, background) >= kMinimumContrast) return colour;
  }
  for (int white = 1; white <= 255; ++white) {
    const COLORREF colour = RGB(255, white, white);
    if (ContrastRatio(colour, background) >= kMinimumContrast) return colour;
  }
  // Unreachable: black or white reaches 4.5:1 against any colour.
  return Luminance(background) > 0.18 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace ui_win32
