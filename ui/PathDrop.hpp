// Dropping a file on a path box: a local file (a file URL as a file manager drags it) puts its
// local path in the box, replacing what was there; anything else dropped there (text, a remote
// URL, several files) is refused and leaves the box as it was.
#pragma once

#include <QString>

class QLineEdit;
class QMimeData;

namespace ui {

// The local path `data` carries, or an empty string when it is not exactly one local file.
QString DroppedLocalPath(const QMimeData* data);

// Makes `box` take dropped local files as described above.
void AcceptDroppedFiles(QLineEdit* box);

}  // namespace ui
