#include "platform/Random.hpp"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/Files.hpp"

namespace {

TEST(RandomTest, FillsTheWholeBufferWithFreshBytes) {
  std::array<std::uint8_t, 4096> first{};
  std::array<std::uint8_t, 4096> second{};
  ASSERT_FALSE(platform::FillRandomBytes(first));
  ASSERT_FALSE(platform::FillRandomBytes(second));
  EXPECT_NE(first, second);
  // The last bytes are filled too: 64 zero bytes in a row would be a 2^-512 chance.
  EXPECT_NE(std::count(first.end() - 64, first.end(), 0), 64);
}

TEST(RandomTest, ReportsTheGeneratorsFailure) {
  testsupport::ScopedFaultHook hook([](platform::fault::Step step) {
    return step == platform::fault::Step::Random ? ENOSYS : 0;
  });
  std::array<std::uint8_t, 16> buffer{};
  EXPECT_EQ(platform::FillRandomBytes(buffer), std::errc::function_not_supported);
}

}  // namespace
