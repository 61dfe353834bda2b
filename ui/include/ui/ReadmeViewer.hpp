// README.TXT, the program's instructions, in a read-only window beside the main one (F1).
#pragma once

#include <QString>

class QWidget;

namespace ui {

// Where README.TXT is for a program in `programFolder`: the one beside it, which a build tree
// puts there (a link to the source tree's), else the installed one among the program's data.
QString ReadmePath(const QString& programFolder);

// Shows README.TXT (ReadmePath of the running program) in a viewer over `parent`, which the
// user may keep open while using the window; asked again, raises the same viewer. A file that
// cannot be read is reported in a message box with its path and the reason.
void ShowReadme(QWidget* parent);

}  // namespace ui
