// The version as the front ends show it: --version's line and the window's label.
#include "util/VersionText.hpp"

#include <gtest/gtest.h>

namespace {

using util::VersionNumbers;

TEST(VersionTextTest, VersionLineAndLabel) {
  struct Case {
    std::optional<VersionNumbers> version;
    const char* text;
    const char* label;
  };
  const Case cases[] = {
      {VersionNumbers{1, 0, 0, 11}, "tool 1.0.0.11", "v1.00.00.0011"},
      {VersionNumbers{0, 0, 0, 0}, "tool 0.0.0.0", "v0.00.00.0000"},
      // Wider than the padding: every digit is kept.
      {VersionNumbers{65535, 65535, 65535, 65535}, "tool 65535.65535.65535.65535",
       "v65535.65535.65535.65535"},
      {VersionNumbers{2, 10, 3, 12345}, "tool 2.10.3.12345", "v2.10.03.12345"},
      {std::nullopt, "tool (version unknown)", "Version unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(util::VersionText("tool", c.version), c.text);
    EXPECT_EQ(util::VersionLabel(c.version), c.label);
  }
}

}  // namespace
