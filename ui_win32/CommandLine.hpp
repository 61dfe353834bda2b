// What the window's command line may ask for instead of the window: its help or its version. A
// program without a console says them in a message box, and an argument it does not know, too.
#pragma once

#include <string>

namespace ui_win32 {

struct StartRequest {
  enum class Kind { OpenWindow, ShowHelp, ShowVersion, UnknownArgument };
  Kind kind = Kind::OpenWindow;
  std::string argument;  // the one it does not know
};

// From the whole command line, as GetCommandLineW gives it (the program's name first).
StartRequest ReadCommandLine(const wchar_t* commandLine);

// Shows what was asked for, when it was not the window, and returns the exit status: 0, or 2
// for an argument it does not know.
int ShowInstead(const StartRequest& request);

}  // namespace ui_win32
