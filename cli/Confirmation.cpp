#include "cli/Confirmation.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <iostream>

namespace cli {
namespace {

// Windows' _isatty() is true for NUL as well; only a console has a console mode.
bool InputIsATerminal() {
#if defined(_WIN32)
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return ::isatty(STDIN_FILENO) != 0;
#endif
}

}  // namespace

Confirmation AskOnTerminal(const std::string& question) {
  if (!InputIsATerminal()) return Confirmation::NoTerminal;
  std::cerr << question << "? Type YES to continue: " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return Confirmation::Declined;
  return answer == "YES" ? Confirmation::Confirmed : Confirmation::Declined;
}

}  // namespace cli
