// The table of actions as the journal keeps it: a journal records each action by its row's
// code and names it by the row's command, so an interrupted run of any action is completed and
// told; a journal that records a code no row has (nor restore) is no journal this program wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "JournalRecord.hpp"
#include "keydata/KeyBlockAction.hpp"

namespace {

// A whole journal of one block that records `code` as its command.
std::vector<std::uint8_t> JournalOf(std::uint32_t code) {
  keydata::JournalRecord record;
  record.command = static_cast<keydata::JournalCommand>(code);
  record.volumePath = "/v";
  record.blocks.push_back({keydata::SecondKeyBlockOffset, {}, {}});
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(keydata::EncodeJournal(record, bytes));
  return bytes;
}

TEST(ActionTableTest, JournalRecordsEachActionByItsCodeAndNoOtherCode) {
  const struct {
    std::uint32_t code;
    bool read;
    const char* name;
  } cases[] = {
      {0, true, ""},        {1, true, "swap"}, {2, true, "randomize"},  {3, true, "from-file"},
      {4, true, "restore"}, {5, false, ""},    {0xFFFFFFFF, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    keydata::JournalRecord record;
    ASSERT_EQ(keydata::DecodeJournal(JournalOf(c.code), record), c.read);
    if (c.read) {
      EXPECT_STREQ(keydata::CommandName(record.command), c.name);
    }
  }
  for (const keydata::ActionRow& row : keydata::kActions) {
    EXPECT_STREQ(keydata::CommandName(static_cast<keydata::JournalCommand>(row.journalCode)),
                 row.command);
  }
}

}  // namespace
