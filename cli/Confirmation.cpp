#include "cli/Confirmation.hpp"

#include <unistd.h>

#include <iostream>

namespace cli {

Confirmation AskOnTerminal(const std::string& question) {
  if (::isatty(STDIN_FILENO) == 0) return Confirmation::NoTerminal;
  std::cerr << question << "? Type YES to continue: " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return Confirmation::Declined;
  return answer == "YES" ? Confirmation::Confirmed : Confirmation::Declined;
}

}  // namespace cli
