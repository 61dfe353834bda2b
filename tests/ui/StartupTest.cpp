// The real program, started as a user would start it without a desktop.
#include <gtest/gtest.h>

#include "tests/support/Process.hpp"
#include "ui/DisplayCheck.hpp"

namespace {

TEST(StartupTest, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
  const std::vector<std::vector<std::string>> environments = {
      {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "LANG=C.UTF-8"},
      {"PATH=/usr/bin:/bin", "DISPLAY=", "WAYLAND_DISPLAY="},  // set but empty is no display
  };
  for (const auto& environment : environments) {
    const testsupport::ProcessResult result =
        testsupport::RunProcess({UI_PROGRAM}, "", environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, std::string(ui::kNoDisplayMessage) + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_NE(std::string(ui::kNoDisplayMessage).find("veilbox-keydata instead"), std::string::npos);
}

}  // namespace
