// A path as the windows' boxes show it: isolated, so that nothing in it reaches past it, whatever
// controls it holds, balanced or not. Each expected form is written out; the controls by name.
#include "util/IsolatedPath.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

#define FSI "\u2068"
#define PDI "\u2069"
#define LRI "\u2066"
#define RLI "\u2067"
#define LRE "\u202A"
#define RLE "\u202B"
#define PDF "\u202C"
#define LRO "\u202D"
#define RLO "\u202E"

struct Case {
  const char* what;
  std::string path;
  std::string shown;
};

const Case kCases[] = {
    {"nothing named", "", ""},
    {"a plain path", "/home/me/v.bxf", FSI "/home/me/v.bxf" PDI},
    {"right to left", "/\u05E9\u05DC\u05D5\u05DD 2.bxf", FSI "/\u05E9\u05DC\u05D5\u05DD 2.bxf" PDI},
    {"marks have no scope", "a\u200Fb\u061Cc\u200E", FSI "a\u200Fb\u061Cc\u200E" PDI},
    // What the path opens and closes itself is kept as it is.
    {"a closed override", "a" RLO "b" PDF "c", FSI "a" RLO "b" PDF "c" PDI},
    {"a closed isolate", "a" RLI "b" RLO "c" PDI "d", FSI "a" RLI "b" RLO "c" PDI "d" PDI},
    // An override left open: closed before the isolate is (a PDF for renderers without isolates).
    {"an override left open", "evil" RLO "fdp.bxf", FSI "evil" RLO "fdp.bxf" PDF PDI},
    {"embeddings left open", RLE LRO "x", FSI RLE LRO "x" PDF PDF PDI},
    {"a PDF of no embedding", "a" PDF "b", FSI "a" PDF "b" PDI},
    // An isolate left open would take the closing PDI: it gets its own first.
    {"an isolate left open", "a" RLI "b", FSI "a" RLI "b" PDI PDI},
    {"a PDF does not end an isolate", "a" LRI "b" PDF "c", FSI "a" LRI "b" PDF "c" PDI PDI},
    {"both left open", "a" RLI "b" RLO "c", FSI "a" RLI "b" RLO "c" PDF PDI PDI},
    // A PDI that closes nothing of the path's would close the isolate: it gets one to close.
    {"a PDI of no isolate", "a" PDI "b", FSI "a" FSI PDI "b" PDI},
    {"a PDI after an override", "a" RLO "b" PDI "c", FSI "a" RLO "b" FSI PDI "c" PDF PDI},
    {"a PDI before an isolate", PDI RLI, FSI FSI PDI RLI PDI PDI},
    // A paragraph break ends every isolate: each paragraph is isolated on its own.
    {"a line feed", "a" RLO "b\nc" RLI "d", FSI "a" RLO "b" PDF PDI "\n" FSI "c" RLI "d" PDI PDI},
    {"CR LF and the other breaks",
     "a\r\nb\u2029c\u0085d\x1c"
     "e\x1d\x1e",
     FSI "a" PDI "\r\n" FSI "b" PDI "\u2029" FSI "c" PDI "\u0085" FSI "d" PDI "\x1c" FSI "e" PDI
         "\x1d\x1e"},
    // Bytes that are not UTF-8 stay; a control after them is still one.
    {"a stray lead byte", "a\xe2" RLO "b", FSI "a\xe2" RLO "b" PDF PDI},
    {"an overlong RLO",
     "a\xe0\x80\xae"
     "b",
     FSI "a\xe0\x80\xae"
         "b" PDI},
    {"cut short", "a\xe2\x80", FSI "a\xe2\x80" PDI},
};

TEST(IsolatedPathTest, NothingInThePathReachesPastItsIsolate) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(util::IsolatedPath(c.path), c.shown);
  }
}

}  // namespace
