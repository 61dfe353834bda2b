#include "Confirmation.hpp"

#include "Output.hpp"
#include "platform/Console.hpp"

namespace cli {

Confirmation AskOnTerminal(const std::string& question) {
  if (!platform::InputIsTerminal()) return Confirmation::NoTerminal;
  PrintError(question + "? Type YES to continue: ");
  std::string answer;
  bool ended = false;
  if (platform::ReadInputLine(answer, ended) || ended) return Confirmation::Declined;
  return answer == "YES" ? Confirmation::Confirmed : Confirmation::Declined;
}

}  // namespace cli
