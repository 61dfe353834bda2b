// The warning's red for the window's palette: util/WarningColour.hpp's, on Qt's colours.
#pragma once

#include <QColor>

namespace ui {

QColor WarningRed(const QColor& background);

}  // namespace ui
