// Whether the window can find a display, decided without Qt's own abort: without a display, or
// with one that cannot be opened (a stale DISPLAY), Qt aborts with advice to reinstall, which is
// false and frightening, and may leave a core dump. The program says so in one line instead and
// ends with status 1.
#pragma once

#include <QString>
#include <QtGlobal>

#include "util/ProgramNames.hpp"

namespace ui {

// True when DISPLAY or WAYLAND_DISPLAY is set, or a Qt platform is chosen (QT_QPA_PLATFORM, or
// -platform on the command line), so that Qt is to decide.
bool DisplayChosen(int argc, char** argv);

// The one line said on standard error instead.
inline constexpr char kNoDisplayMessage[] = VEILBOX_WINDOW_PROGRAM
    ": needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY "
    "is set; without one, use the command-line tool " VEILBOX_CLI_PROGRAM " instead.";

// The one line said when the display chosen cannot be opened; names the display as the
// environment gives it.
QString CannotOpenDisplayMessage();

// While it lives, the Qt application is being made: Qt's messages are held back, and should Qt
// give up (no platform could be opened), the program prints CannotOpenDisplayMessage() alone and
// exits with status 1 at once, without an abort. Once it goes, Qt's held messages are printed.
class DisplayOpenGuard {
 public:
  DisplayOpenGuard();
  ~DisplayOpenGuard();
  DisplayOpenGuard(const DisplayOpenGuard&) = delete;
  DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace ui
