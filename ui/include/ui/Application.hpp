// The application object's settings that every window and message box relies on.
#pragma once

#include "util/ProgramNames.hpp"

class QApplication;
class QIcon;

namespace ui {

inline constexpr char kApplicationTitle[] = VEILBOX_PRODUCT_NAME;

// Names the application (title of the window, its taskbar entry and every message box) and its
// desktop entry, and gives every window the program's icon.
void SetUpApplication(QApplication& app);

// The program's icon in every size it is drawn in, from PNG images built into the program.
QIcon ProgramIcon();

}  // namespace ui
