// Whether the window can hope to find a display, decided before Qt starts: without one, Qt
// aborts with advice to reinstall, which is false and frightening.
#pragma once

namespace ui {

// True when DISPLAY or WAYLAND_DISPLAY is set, or a Qt platform is chosen (QT_QPA_PLATFORM, or
// -platform on the command line), so that Qt is to decide.
bool DisplayChosen(int argc, char** argv);

// The one line said on standard error instead.
inline constexpr char kNoDisplayMessage[] =
    "veilbox-keydata-swapper: needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY "
    "is set; without one, use the command-line tool veilbox-keydata instead.";

}  // namespace ui
