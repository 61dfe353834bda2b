// The window's own command-line options, --help and --version, answered on standard output
// before any display is looked for, so that they work on a terminal without one and open no
// window. Qt takes its own options (-platform, -style and the like) when the application is made;
// anything left after that is refused.
#pragma once

#include <optional>

class QCoreApplication;

namespace ui {

inline constexpr int kUsageError = 2;

// The exit status when --help or --version was given (after printing the answer), else nothing.
std::optional<int> AnswerInfoOptions(int argc, char** argv);

// Once Qt has taken its options: kUsageError, after a message on standard error, when anything
// is left on the command line; else nothing.
std::optional<int> RefuseOtherArguments(const QCoreApplication& app);

}  // namespace ui
