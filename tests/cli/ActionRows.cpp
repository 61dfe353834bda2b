// Prints the core's table of actions, one tab-separated row a line: the command, whether it is
// irreversible and needs a data file (1 or 0), the window's caption and its access key. The
// completions and manual pages are checked against this (CompletionTest.sh).
#include <cstdio>

#include "keydata/KeyBlockAction.hpp"

int main() {
  for (const keydata::ActionRow& row : keydata::kActions) {
    std::printf("%s\t%d\t%d\t%s\t%c\n", row.command, row.irreversible ? 1 : 0,
                keydata::NeedsDataFile(row) ? 1 : 0, row.caption, row.accessKey);
  }
  return 0;
}
