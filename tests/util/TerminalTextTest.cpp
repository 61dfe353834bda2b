// Each bidirectional control in a name or a reason reaches the terminal as an escape, as the other
// controls do: raw, it would show the name, and the text after it, in another order. Run in a
// UTF-8 locale, where every other character of these names is printable.
#include "util/TerminalText.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;     // the control, between an a and a b
  const char* quoted;   // as ShellQuoted shows it, a name
  const char* escaped;  // as EscapedText shows it, a reason
};

const Case kCases[] = {
    {"a\u061Cb", "'a'$'\\330\\234''b'", "a\\330\\234b"},            // ARABIC LETTER MARK
    {"a\u200Eb", "'a'$'\\342\\200\\216''b'", "a\\342\\200\\216b"},  // LEFT-TO-RIGHT MARK
    {"a\u200Fb", "'a'$'\\342\\200\\217''b'", "a\\342\\200\\217b"},  // RIGHT-TO-LEFT MARK
    {"a\u202Ab", "'a'$'\\342\\200\\252''b'", "a\\342\\200\\252b"},  // LEFT-TO-RIGHT EMBEDDING
    {"a\u202Bb", "'a'$'\\342\\200\\253''b'", "a\\342\\200\\253b"},  // RIGHT-TO-LEFT EMBEDDING
    {"a\u202Cb", "'a'$'\\342\\200\\254''b'", "a\\342\\200\\254b"},  // POP DIRECTIONAL FORMATTING
    {"a\u202Db", "'a'$'\\342\\200\\255''b'", "a\\342\\200\\255b"},  // LEFT-TO-RIGHT OVERRIDE
    {"a\u202Eb", "'a'$'\\342\\200\\256''b'", "a\\342\\200\\256b"},  // RIGHT-TO-LEFT OVERRIDE
    {"a\u2066b", "'a'$'\\342\\201\\246''b'", "a\\342\\201\\246b"},  // LEFT-TO-RIGHT ISOLATE
    {"a\u2067b", "'a'$'\\342\\201\\247''b'", "a\\342\\201\\247b"},  // RIGHT-TO-LEFT ISOLATE
    {"a\u2068b", "'a'$'\\342\\201\\250''b'", "a\\342\\201\\250b"},  // FIRST STRONG ISOLATE
    {"a\u2069b", "'a'$'\\342\\201\\251''b'", "a\\342\\201\\251b"},  // POP DIRECTIONAL ISOLATE
    // Their neighbours, which share their first bytes, are shown as they are.
    {"a\u061Bb\u2013\u2070", "a\u061Bb\u2013\u2070", "a\u061Bb\u2013\u2070"},
};

TEST(TerminalTextTest, EachBidirectionalControlIsEscaped) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(util::ShellQuoted(c.text), c.quoted);
    EXPECT_EQ(util::EscapedText(c.text), c.escaped);
  }
}

}  // namespace
