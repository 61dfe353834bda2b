// The warning's red, the arithmetic both windows draw it with: the contrast of the accessibility
// guidelines, and the least change from pure red that reaches 4.5:1 on a background. The
// expected colours and ratios are written out; each window's test checks the red it draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "util/WarningColour.hpp"

namespace {

using util::ContrastRatio;
using util::Rgb;
using util::WarningRed;

constexpr Rgb kPureRed{255, 0, 0};

std::string Name(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

TEST(WarningColourTest, ContrastIsTheOneOfTheAccessibilityGuidelines) {
  struct Case {
    Rgb a, b;
    double ratio;
  };
  const Case cases[] = {
      {{0, 0, 0}, {255, 255, 255}, 21.0},
      {{255, 255, 255}, {0, 0, 0}, 21.0},
      {{119, 119, 119}, {119, 119, 119}, 1.0},
      {kPureRed, {255, 255, 255}, 3.998},
      {kPureRed, {0, 0, 0}, 5.252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.a) + " on " + Name(c.b));
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.0005);
  }
}

// Each red is the least change from pure red that reaches 4.5:1: darker on a light background,
// lighter (towards white, so still red) on a dark one, pure where that is enough. The next
// colour closer to pure red falls short.
TEST(WarningColourTest, RedChangesNoMoreThanItMust) {
  struct Case {
    Rgb background;
    Rgb red;
    double ratio;  // to three places
    Rgb closer;    // one step closer to pure red; pure red itself where the red is pure
    double closerRatio;
  };
  const Case cases[] = {
      {{0xef, 0xef, 0xef}, {0xdc, 0, 0}, 4.517, {0xdd, 0, 0}, 4.482},
      {{0xf0, 0xf0, 0xf0}, {0xdd, 0, 0}, 4.523, {0xde, 0, 0}, 4.488},  // Windows' button face
      {{0xc0, 0xc0, 0xc0}, {0xa3, 0, 0}, 4.513, {0xa4, 0, 0}, 4.476},  // and its classic one
      {{0xff, 0xff, 0xff}, {0xee, 0, 0}, 4.530, {0xef, 0, 0}, 4.497},
      {{0x80, 0x80, 0x80}, {0x3a, 0, 0}, 4.506, {0x3b, 0, 0}, 4.483},
      {{0xff, 0xff, 0}, {0xe5, 0, 0}, 4.515, {0xe6, 0, 0}, 4.481},
      {{0x35, 0x35, 0x35}, {0xff, 0x6e, 0x6e}, 4.502, {0xff, 0x6d, 0x6d}, 4.474},
      {{0x46, 0x46, 0x46}, {0xff, 0x96, 0x96}, 4.519, {0xff, 0x95, 0x95}, 4.488},
      {{0x5a, 0x5a, 0x5a}, {0xff, 0xc2, 0xc2}, 4.515, {0xff, 0xc1, 0xc1}, 4.483},
      {{0, 0, 0x80}, {0xff, 0x3a, 0x3a}, 4.512, {0xff, 0x39, 0x39}, 4.495},  // high contrast
      // Just darker than red: away from it first, though a near black would reach 4.5:1 too.
      {{0x75, 0x75, 0x75}, {0xff, 0xfc, 0xfc}, 4.516, {0xff, 0xfb, 0xfb}, 4.486},
      {{0, 0, 0}, kPureRed, 5.252, kPureRed, 5.252},
      {{0x0a, 0x0a, 0x0a}, kPureRed, 4.951, kPureRed, 4.951},  // sRGB's linear part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.background));
    EXPECT_EQ(Name(WarningRed(c.background)), Name(c.red));
    EXPECT_NEAR(ContrastRatio(c.red, c.background), c.ratio, 0.0005);
    EXPECT_NEAR(ContrastRatio(c.closer, c.background), c.closerRatio, 0.0005);
    if (!(c.red == kPureRed)) {
      EXPECT_LT(c.closerRatio, 4.5);
    }
  }
}

}  // namespace
