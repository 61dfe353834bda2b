// What a run does to a volume's key blocks: the actions, one row each, with their work and
// everything the front ends say of them. The engine (PreparedRun) gives each row's work the
// blocks and the bytes it takes, the command-line tool makes its commands from the rows, both
// windows give their action buttons the rows' captions in this order, and a test holds the
// shell completions and the manual pages to them.
//
// To add an action: its id and its row here, and a button in each window's form (ui/Main_U.ui;
// ui_win32/Main_U.rc, with its id in Main_U.rh). The shells' completions are made from the
// table at build time (cli/completions); the manual pages and READMEs then say it (a test names
// what they lack).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keydata/Layout.hpp"

namespace keydata {

enum class KeyBlockAction {
  SwapKeyBlocks,       // the first and second key block exchange places
  PseudoRandomSecond,  // the second key block becomes random bytes
  RandomFromFile,      // the second key block becomes the first bytes of a data file
};

// What an action takes besides the volume's own blocks.
enum class ActionInput {
  None,
  RandomBytes,  // KeyBlockSize bytes from the OS's random source
  DataFile,     // the first KeyBlockSize bytes of the data file
};

// The blocks an action rewrites in memory, and the bytes it takes (empty for ActionInput::None).
struct ActionBlocks {
  std::span<std::uint8_t, KeyBlockSize> first;
  std::span<std::uint8_t, KeyBlockSize> second;
  std::span<const std::uint8_t> input;
};

struct ActionRow {
  KeyBlockAction id;
  const char* command;  // the command-line tool's command
  const char* help;     // its line in --help
  const char* summary;  // its description in the shells' completions
  const char* caption;  // the window's button, without its access key's '&'
  // The letter the access key is on: its first occurrence in the caption.
  char accessKey;
  // The run destroys a key block that exists nowhere else: it asks first (the command-line tool
  // takes --yes), and offers a backup.
  bool irreversible;
  ActionInput input;  // a data file: the window's box, the command's DATAFILE
  bool writesFirst;   // the first key block changes too
  // How a journal records the run (JournalRecord.hpp): its own number, never 0 (none) or 4
  // (restore), and never changed, since a journal of an older version may hold it.
  std::uint32_t journalCode;
  void (*apply)(const ActionBlocks& blocks);
};

constexpr bool NeedsDataFile(const ActionRow& row) { return row.input == ActionInput::DataFile; }

namespace actions {

inline void Swap(const ActionBlocks& blocks) {
  std::swap_ranges(blocks.first.begin(), blocks.first.end(), blocks.second.begin());
}
inline void InputToSecond(const ActionBlocks& blocks) {
  std::copy(blocks.input.begin(), blocks.input.end(), blocks.second.begin());
}

}  // namespace actions

inline constexpr ActionRow kActions[] = {
    {KeyBlockAction::SwapKeyBlocks, "swap",
     "Exchange the first and the second key block (running it again undoes it)",
     "Exchange the first and the second key block", "Swap key blocks", 'S', false,
     ActionInput::None, true, 1, actions::Swap},
    {KeyBlockAction::PseudoRandomSecond, "randomize",
     "Overwrite the second key block with random bytes",
     "Overwrite the second key block with random bytes",
     "Replace second block with pseudorandom data", 'R', true, ActionInput::RandomBytes, false, 2,
     actions::InputToSecond},
    {KeyBlockAction::RandomFromFile, "from-file",
     "Overwrite the second key block with the first 1056 bytes of DATAFILE",
     "Overwrite the second key block with the first 1056 bytes of a file",
     "Replace second block with data from file", 'e', true, ActionInput::DataFile, false, 3,
     actions::InputToSecond},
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

constexpr bool JournalCodesDistinct() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (kActions[i].journalCode == 0 || kActions[i].journalCode == 4) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kActions[i].journalCode == kActions[j].journalCode) return false;
    }
  }
  return true;
}
static_assert(JournalCodesDistinct(), "each action's journal code is its own");

// The caption as both toolkits take it: an '&' before the access key.
inline std::string MarkedCaption(const ActionRow& row) {
  std::string caption = row.caption;
  caption.insert(AccessKeyAt(row), 1, '&');
  return caption;
}

}  // namespace keydata
