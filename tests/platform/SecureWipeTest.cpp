// Key material is wiped where it lies, and a span with nothing in it (an empty read's buffer) is
// no pointer to hand to the OS: under UBSan, a null pointer there ends the test.
#include "platform/SecureWipe.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

namespace {

TEST(SecureWipeTest, WipesEveryByteAndTakesAnEmptySpan) {
  std::array<std::uint8_t, 5> bytes = {1, 2, 3, 4, 5};
  platform::SecureWipe(std::span<std::uint8_t>(bytes).subspan(1, 3));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{1, 0, 0, 0, 5}));
  platform::SecureWipe(std::span<std::uint8_t>());
}

}  // namespace
