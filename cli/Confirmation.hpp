// Asks the person at the terminal before an action that cannot be undone.
#pragma once

#include <string>

namespace cli {

enum class Confirmation { Confirmed, Declined, NoTerminal };

// Asks once, on the terminal, whether to overwrite the volume's second key block; only the
// answer "YES" confirms. Without a terminal on standard input, nobody is asked.
Confirmation AskToOverwriteSecondBlock(const std::string& volumePath);

}  // namespace cli
