// The application object's settings that every window and message box relies on.
#pragma once

class QApplication;

namespace ui {

inline constexpr char kApplicationTitle[] = "Veilbox Key Data Swapper";

// Names the application (title of the window, its taskbar entry and every message box) and its
// desktop entry and icon.
void SetUpApplication(QApplication& app);

}  // namespace ui
