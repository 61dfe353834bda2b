// The width a window needs for a window manager to show its title in full. The title bar is the
// window manager's, drawn in its font and beside its buttons, neither of which the program can
// ask for; so the widest of what the common ones use is reserved.
#pragma once

class QString;

namespace ui {

// The least width of a window (its client area) at which `title` fits whole in the title bar.
int TitleBarWidth(const QString& title);

}  // namespace ui
