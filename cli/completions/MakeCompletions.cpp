// Writes a shell's completion for veilbox-keydata from its template and the core's table of
// actions, so that the completions offer each action as the tool has it. In the template:
//   @ACTIONS@               the actions' commands, with a space between
//   @ACTIONS_ALTERNATION@   the same with " | " between (a case pattern)
//   @ASKING_ACTIONS@        the commands of the actions that ask first (they take --yes)
// and a line that holds @COMMAND@ is written once for each action, with
//   @COMMAND@, @SUMMARY@ (its description), @summary@ (the same from a small letter),
//   [asks:TEXT] (TEXT for an action that asks first) and [data:TEXT] (for one with a data file).
// Usage: MakeCompletions TEMPLATE OUTPUT
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "keydata/KeyBlockAction.hpp"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "[name:TEXT]" as TEXT where `keep`, as nothing otherwise.
void Choose(std::string& line, const std::string& name, bool keep) {
  const std::string open = "[" + name + ":";
  for (std::size_t at = line.find(open); at != std::string::npos; at = line.find(open, at)) {
    const std::size_t end = line.find(']', at);
    if (end == std::string::npos) return;
    const std::string text = line.substr(at + open.size(), end - at - open.size());
    line.replace(at, end + 1 - at, keep ? text : "");
    if (keep) at += text.size();
  }
}

std::string Joined(const char* between, bool asking) {
  std::string joined;
  for (const keydata::ActionRow& row : keydata::kActions) {
    if (asking && !row.irreversible) continue;
    if (!joined.empty()) joined += between;
    joined += row.command;
  }
  return joined;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: MakeCompletions TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    ReplaceAll(line, "@ACTIONS_ALTERNATION@", Joined(" | ", false));
    ReplaceAll(line, "@ASKING_ACTIONS@", Joined(" ", true));
    ReplaceAll(line, "@ACTIONS@", Joined(" ", false));
    if (line.find("@COMMAND@") == std::string::npos) {
      out << line << "\n";
      continue;
    }
    for (const keydata::ActionRow& row : keydata::kActions) {
      std::string each = line;
      std::string summary = row.summary;
      ReplaceAll(each, "@COMMAND@", row.command);
      ReplaceAll(each, "@SUMMARY@", summary);
      summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
      ReplaceAll(each, "@summary@", summary);
      Choose(each, "asks", row.irreversible);
      Choose(each, "data", keydata::NeedsDataFile(row));
      out << each << "\n";
    }
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
