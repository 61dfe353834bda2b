// Asks the person at the terminal before an action that cannot be undone.
#pragma once

#include <string>

#include "platform/Console.hpp"

namespace cli {

// What the user answers on, in the OS's own word.
inline const char* const kTerminalWord = platform::TerminalWord();

enum class Confirmation { Confirmed, Declined, NoTerminal };

// Asks `question` once on the terminal, followed by "? Type YES to continue: "; only the answer
// "YES" confirms. Without a terminal on standard input, nobody is asked.
Confirmation AskOnTerminal(const std::string& question);

}  // namespace cli
