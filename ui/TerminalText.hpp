// Text from outside (an argument, an environment variable) made safe to print on a terminal:
// control characters, escape sequences' among them, become '?'.
#pragma once

#include <QString>

namespace ui {

inline QString TerminalSafe(QString text) {
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u'?';
  }
  return text;
}

}  // namespace ui
