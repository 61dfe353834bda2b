// What a run does to a volume's key blocks: the actions, one row each, and everything the front
// ends say of them. The command-line tool makes its commands from the rows, both windows give
// their action buttons the rows' captions in this order, and a test holds the shell completions
// and the manual pages to them. An action's work is PreparedRun's (PreparedRun.cpp).
//
// To add an action: its id, its row here, its work in PreparedRun.cpp, and a button in each
// window's form (ui/Main_U.ui; ui_win32/Main_U.rc with its id in Main_U.rh).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keydata {

enum class KeyBlockAction {
  SwapKeyBlocks,       // the first and second key block exchange places
  PseudoRandomSecond,  // the second key block becomes random bytes
  RandomFromFile,      // the second key block becomes the first bytes of a data file
};

struct ActionRow {
  KeyBlockAction id;
  const char* command;  // the command-line tool's command
  const char* help;     // its line in --help
  const char* caption;  // the window's button, without its access key's '&'
  // The letter the access key is on: its first occurrence in the caption.
  char accessKey;
  // The run destroys a key block that exists nowhere else: it asks first (the command-line tool
  // takes --yes), and offers a backup.
  bool irreversible;
  bool needsDataFile;  // reads the data file (the window's box, the command's DATAFILE)
};

inline constexpr ActionRow kActions[] = {
    {KeyBlockAction::SwapKeyBlocks, "swap",
     "Exchange the first and the second key block (running it again undoes it)", "Swap key blocks",
     'S', false, false},
    {KeyBlockAction::PseudoRandomSecond, "randomize",
     "Overwrite the second key block with random bytes",
     "Replace second block with pseudorandom data", 'R', true, false},
    {KeyBlockAction::RandomFromFile, "from-file",
     "Overwrite the second key block with the first 1056 bytes of DATAFILE",
     "Replace second block with data from file", 'e', true, true},
};
inline constexpr std::size_t kActionCount = std::size(kActions);

// Rows in the order of their ids, so that an id finds its row.
constexpr bool RowsInIdOrder() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (static_cast<std::size_t>(kActions[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsInIdOrder());

constexpr const ActionRow& RowOf(KeyBlockAction action) {
  return kActions[static_cast<std::size_t>(action)];
}

// Where the access key's '&' goes: before the first occurrence of the key; npos when the caption
// lacks it (refused below).
constexpr std::size_t AccessKeyAt(const ActionRow& row) {
  return std::string_view(row.caption).find(row.accessKey);
}

constexpr bool AccessKeysDistinct() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (AccessKeyAt(kActions[i]) == std::string_view::npos) return false;
    for (std::size_t j = 0; j < i; ++j) {
      const char a = kActions[i].accessKey | 0x20;  // the key, whatever its case
      if (a == (kActions[j].accessKey | 0x20)) return false;
    }
  }
  return true;
}
static_assert(AccessKeysDistinct(), "each action's access key is in its caption, and its own");

// The caption as both toolkits take it: an '&' before the access key.
inline std::string MarkedCaption(const ActionRow& row) {
  std::string caption = row.caption;
  caption.insert(AccessKeyAt(row), 1, '&');
  return caption;
}

}  // namespace keydata
