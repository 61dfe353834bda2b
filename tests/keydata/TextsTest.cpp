// The text table's placing of arguments and line breaks, on which every front end's words rest:
// an argument goes where its number says (a translation may move it), is never read as a place
// or a line break itself, and each "\n" becomes the front end's own line break.
#include "keydata/Texts.hpp"

#include <gtest/gtest.h>

namespace {

using keydata::Format;
using keydata::TextId;

TEST(TextsTest, FormatPutsEachArgumentInItsPlaceAndEachLineBreak) {
  const struct {
    TextId id;
    std::initializer_list<std::string_view> arguments;
    std::string_view lineBreak;
    std::string text;
  } cases[] = {
      {TextId::Finished, {}, "\n", "Finished."},
      {TextId::RestoreAsked,
       {"'v'", "'b'"},
       "\n",
       "Replace both key blocks of 'v' with those in 'b'"},
      // An argument that looks like a place or holds a line break stays as it is.
      {TextId::NotConfirmed, {"{1}\n"}, "\r\n", "Not confirmed: {1}\n was left unchanged."},
      {TextId::OverwriteQuestion,
       {"/v"},
       "\r\n",
       "The second key block of\r\n/v\r\nwill be overwritten. This cannot be undone."},
      // {1} before {0}, as a translation may have them.
      {TextId::AdviceJournalUnreadable,
       {"cmd", "alice"},
       "\n",
       "It belongs to alice: ask that account to complete it, with: cmd"},
      // A place without its argument is left as written.
      {TextId::NothingPending, {}, "\n", "No interrupted run is pending on {0}."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.id, c.arguments, c.lineBreak), c.text);
  }
}

}  // namespace
