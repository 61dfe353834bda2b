// What the window's command line asks for: the window, with the volume to put in its box (one
// path, as a file dropped on the program's icon or opened with it is passed), or instead its
// help or its version. A program without a console says them in a message box, and an argument
// it does not know, too. Nothing named on the command line is run: the user presses Modify.
//
// Not the Qt window's parser (ui/CommandLine.hpp, which says why each platform has its own); the
// name and the version text are the same ones.
#pragma once

#include <string>

namespace ui_win32 {

struct StartRequest {
  enum class Kind { OpenWindow, ShowHelp, ShowVersion, UnknownArgument };
  Kind kind = Kind::OpenWindow;
  std::wstring volumePath;  // for the volume box, made full; empty for none
  std::string argument;     // the one it does not know
};

// From the whole command line, as GetCommandLineW gives it (the program's name first).
StartRequest ReadCommandLine(const wchar_t* commandLine);

// Shows what was asked for, when it was not the window, and returns the exit status: 0, or 2
// for an argument it does not know.
int ShowInstead(const StartRequest& request);

}  // namespace ui_win32
