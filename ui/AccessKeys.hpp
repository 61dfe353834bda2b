// Access keys that act at once. Qt's own access key on a button starts an animated click that
// lands about 100 ms later, while Enter presses the default button at once, so a fast Alt+S,
// Enter could run the action checked before. Here the press and its effect happen together.
#pragma once

class QAbstractButton;

namespace ui {

// From now on the access key of `button` gives it the focus and clicks it at once (a radio
// button is checked before the key event returns). An ambiguous access key still just moves
// the focus, as Qt does.
void ActAtOnceOnAccessKey(QAbstractButton* button);

}  // namespace ui
