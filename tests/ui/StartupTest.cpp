// The real program, started as a user would start it without a desktop, or with a display that
// is gone, or to ask for its help or version.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Process.hpp"
#include "ui/DisplayCheck.hpp"

namespace {

using testsupport::RunProcess;

TEST(StartupTest, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
  const std::vector<std::vector<std::string>> environments = {
      {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "LANG=C.UTF-8"},
      {"PATH=/usr/bin:/bin", "DISPLAY=", "WAYLAND_DISPLAY="},  // set but empty is no display
  };
  for (const auto& environment : environments) {
    const testsupport::ProcessResult result = RunProcess({UI_PROGRAM}, "", environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, std::string(ui::kNoDisplayMessage) + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_NE(std::string(ui::kNoDisplayMessage).find("veilbox-keydata instead"), std::string::npos);
}

// A display number no X server answers on: no socket, no lock file.
std::string StaleDisplay() {
  for (int n = 97; n < 400; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock")) {
      return ":" + number;
    }
  }
  return ":0";
}

TEST(StartupTest, DisplayThatCannotBeOpenedGetsOneLineAndStatusOneNotAnAbort) {
  const std::string display = StaleDisplay();
  ASSERT_NE(display, ":0");
  const std::vector<std::vector<std::string>> environments = {
      {"PATH=/usr/bin:/bin", "DISPLAY=" + display},
      {"PATH=/usr/bin:/bin", "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"},
      {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=gone-0", "XDG_RUNTIME_DIR=/nonexistent",
       "QT_QPA_PLATFORM=wayland"},
  };
  for (const auto& environment : environments) {
    SCOPED_TRACE(environment.back());
    const testsupport::ProcessResult result = RunProcess({UI_PROGRAM}, "", environment);
    EXPECT_EQ(result.exitCode, 1) << "128 + 6 would be Qt's abort";
    EXPECT_EQ(result.out, "");
    ASSERT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;  // one line
    EXPECT_EQ(result.err.rfind("veilbox-keydata-swapper: cannot open the graphical display (", 0),
              0u)
        << result.err;
    EXPECT_NE(result.err.find("use the command-line tool veilbox-keydata instead."),
              std::string::npos);
  }
  // The display named is the one the environment gives, so the user sees which is stale.
  const auto result = RunProcess({UI_PROGRAM}, "", {{"PATH=/usr/bin:/bin", "DISPLAY=" + display}});
  EXPECT_NE(result.err.find("(DISPLAY=" + display + ")"), std::string::npos) << result.err;
}

TEST(StartupTest, HelpAndVersionPrintAndExitZeroWithoutAnyDisplay) {
  const std::vector<std::vector<std::string>> environments = {
      {"PATH=/usr/bin:/bin"},                               // no display at all
      {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"},  // one that would open: no window
  };
  for (const auto& environment : environments) {
    for (const char* option : {"--help", "-h"}) {
      SCOPED_TRACE(option);
      const auto help = RunProcess({UI_PROGRAM, option}, "", environment);
      EXPECT_EQ(help.exitCode, 0);
      EXPECT_EQ(help.out.rfind("Usage: veilbox-keydata-swapper [options]\n", 0), 0u) << help.out;
      EXPECT_NE(help.out.find("--version"), std::string::npos);
      EXPECT_EQ(help.err, "");
    }
    for (const char* option : {"--version", "-v"}) {
      SCOPED_TRACE(option);
      const auto version = RunProcess({UI_PROGRAM, option}, "", environment);
      EXPECT_EQ(version.exitCode, 0);
      EXPECT_EQ(version.out, "veilbox-keydata-swapper 1.0.0.11\n");
      EXPECT_EQ(version.err, "");
    }
  }
}

TEST(StartupTest, AnyOtherArgumentIsAUsageError) {
  const auto result = RunProcess({UI_PROGRAM, "-reverse", "my.bxf"}, "",
                                 {{"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"}});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("unexpected argument 'my.bxf'"), std::string::npos) << result.err;
}

}  // namespace

namespace {

// Started with standard input, output and error closed, the window opens them on the null
// device before anything else, so no file it opens later (a volume) can take their place.
TEST(StartupTest, ClosedStandardStreamsAreOpenedOnTheNullDevice) {
  const testsupport::ProcessResult result =
      RunProcess({"/bin/bash", "-c",
                  "\"$0\" 0<&- 1>&- 2>&- & pid=$!\n"
                  "for i in $(seq 100); do [ -e /proc/$pid/fd/2 ] && break; sleep 0.1; done\n"
                  "sleep 0.5; readlink /proc/$pid/fd/0 /proc/$pid/fd/1 /proc/$pid/fd/2\n"
                  "kill $pid; wait $pid",
                  UI_PROGRAM},
                 "", {{"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen", "HOME=/nonexistent"}});
  EXPECT_EQ(result.out, "/dev/null\n/dev/null\n/dev/null\n") << result.err;
  EXPECT_EQ(result.exitCode, 128 + 15) << "the window was running until it was ended";
}

}  // namespace
