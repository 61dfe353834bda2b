#include "util/WarningColour.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace util {
namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::optional<Rgb> Darker(Rgb background) {
  for (int red = 254; red >= 0; --red) {
    const Rgb darker{red, 0, 0};  // less red, still no green or blue
    if (ContrastRatio(darker, background) >= kMinimumTextContrast) return darker;
  }
  return std::nullopt;
}

std::optional<Rgb> Lighter(Rgb background) {
  for (int white = 1; white <= 255; ++white) {
    const Rgb lighter{255, white, white};  // mixed with white, so the hue stays red
    if (ContrastRatio(lighter, background) >= kMinimumTextContrast) return lighter;
  }
  return std::nullopt;
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb WarningRed(Rgb background) {
  constexpr Rgb kPure{255, 0, 0};
  if (ContrastRatio(kPure, background) >= kMinimumTextContrast) return kPure;
  // Away from the background's luminance first; a background of about red's own luminance can
  // only be met from the other side (black reaches 4.5:1 on any background white does not).
  const bool lightBackground = RelativeLuminance(background) > RelativeLuminance(kPure);
  const std::optional<Rgb> first = lightBackground ? Darker(background) : Lighter(background);
  if (first) return *first;
  return (lightBackground ? Lighter(background) : Darker(background)).value_or(Rgb{0, 0, 0});
}

}  // namespace util
