#include "ui/WarningColour.hpp"

#include "util/WarningColour.hpp"

namespace ui {

QColor WarningRed(const QColor& background) {
  const QColor rgb = background.toRgb();
  const util::Rgb red = util::WarningRed({rgb.red(), rgb.green(), rgb.blue()});
  return {red.red, red.green, red.blue};
}

}  // namespace ui
