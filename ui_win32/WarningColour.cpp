#include "ui_win32/WarningColour.hpp"

#include "util/WarningColour.hpp"

namespace ui_win32 {

COLORREF WarningColour(COLORREF background) {
  const util::Rgb red =
      util::WarningRed({GetRValue(background), GetGValue(background), GetBValue(background)});
  return RGB(red.red, red.green, red.blue);
}

}  // namespace ui_win32
