// The window's command line: --help and --version, answered on standard output before any
// display is looked for, so that they work on a terminal without one and open no window; and at
// most one volume path, which the window shows in its volume box (a file dropped on the
// program's icon, or opened with it). Qt takes its own options (-platform, -style and the like)
// when the application is made; anything else left after that is refused.
//
// The Windows window has a parser of its own (ui_win32/CommandLine.hpp), for what the two
// platforms do not share: here Qt's options must be let through to the application object, the
// arguments are the locale's bytes and must come back from the box unchanged, and the answers go
// to a terminal, in QCommandLineParser's help layout; there the command line is one UTF-16 string,
// /? asks for help, and the answers are message boxes. What they do share comes from one place:
// the program's name (util/ProgramNames.hpp) and its version text (util/VersionText.hpp).
#pragma once

#include <QString>
#include <optional>

namespace ui {

inline constexpr int kUsageError = 2;

// The exit status when --help or --version was given (after printing the answer), else nothing.
std::optional<int> AnswerInfoOptions(int argc, char** argv);

// What is left once Qt has taken its options: the volume path (empty when none was given), or,
// for an unknown option, a second path or a name the window cannot show exactly, kUsageError
// after a message on standard error.
struct WindowArguments {
  QString volumePath;
  std::optional<int> refused;
};
WindowArguments ParseWindowArguments(int argc, char** argv);

}  // namespace ui
