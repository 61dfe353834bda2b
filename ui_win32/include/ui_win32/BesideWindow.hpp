// A second window placed beside the first rather than over it, and kept laid out as the user
// resizes it.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

// Puts `window` beside `main`, on the side with more room, `width` wide where the screen has
// room for both (`main` moved over if it must), else as wide as the room left, but never
// narrower than `narrowest`; `height` tall and no shorter than `main`, its top at `main`'s; all
// of it within the screen's work area.
void PlaceBeside(HWND window, HWND main, int width, int height, int narrowest);

// A dialog's one growing control (the one with `growing` as its ID) and the buttons beneath it at
// the right, laid out again at any size with the margins the resource gave them.
class GrowingLayout {
 public:
  GrowingLayout() = default;
  // Takes the margins from the dialog as it is now.
  GrowingLayout(HWND dialog, int growing, int button);
  void Arrange(HWND dialog) const;

 private:
  int growing_ = 0;
  int button_ = 0;
  RECT margins_{};            // the growing control's, each from its own side of the client area
  POINT buttonFromCorner_{};  // from the client's bottom right corner to the button's top left
};

}  // namespace ui_win32
