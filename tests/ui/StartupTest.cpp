// The real program, started as a user would start it without a desktop, or with a display that
// is gone, or to ask for its help or version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempDir.hpp"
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
      EXPECT_EQ(help.out.rfind("Usage: veilbox-keydata-swapper [options] [VOLUME]\n", 0), 0u)
          << help.out;
      EXPECT_NE(help.out.find("--version"), std::string::npos);
      EXPECT_EQ(help.err, "");
    }
    for (const char* option : {"--version", "-v"}) {
      SCOPED_TRACE(option);
      const auto version = RunProcess({UI_PROGRAM, option}, "", environment);
      EXPECT_EQ(version.exitCode, 0);
      EXPECT_EQ(version.out, "veilbox-keydata-swapper " TEST_VERSION "\n");
      EXPECT_EQ(version.err, "");
    }
  }
}

// One path, as a file manager passes it, goes in the volume box; the window opens and waits for
// Modify, writing nothing by itself. (accessibility_test.py reads the box of the real window.)
TEST(StartupTest, OnePathOpensTheWindowAndWritesNothing) {
  testsupport::TempDir dir;
  const std::string volume = dir.File("my.bxf");
  const std::string dashed = dir.File("-v.bxf");
  for (const std::string& path : {volume, dashed}) {
    std::ofstream(path, std::ios::binary) << std::string(7200, 'k');
  }
  const std::vector<std::vector<std::string>> commands = {
      {"/usr/bin/timeout", "2", UI_PROGRAM, volume},
      {"/usr/bin/timeout", "2", UI_PROGRAM, "-reverse", volume},  // Qt's option, then the path
      {"/usr/bin/timeout", "2", UI_PROGRAM, "--", dashed},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.back());
    const auto result =
        RunProcess(command, "", {{"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"}});
    EXPECT_EQ(result.exitCode, 124) << "still open when the time was up\n" << result.err;
    EXPECT_EQ(result.out, "");
  }
  for (const std::string& path : {volume, dashed}) {
    EXPECT_EQ(testsupport::ReadAll(path), testsupport::Bytes(7200, 'k')) << path;
  }
}

TEST(StartupTest, SecondPathOrUnknownOptionIsAUsageError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"a.bxf", "b.bxf"},
       "veilbox-keydata-swapper: unexpected argument 'b.bxf'; the window takes one volume file "
       "(try --help)\n"},
      {{"--bogus", "a.bxf"}, "veilbox-keydata-swapper: Unknown option 'bogus'. (try --help)\n"},
      {{"-x"}, "veilbox-keydata-swapper: Unknown option 'x'. (try --help)\n"},
      // Bytes that are no UTF-8: the box would hold another name than the file's.
      {{"v\xff.bxf"},
       "veilbox-keydata-swapper: the window cannot show the name 'v'$'\\377''.bxf' exactly; "
       "use veilbox-keydata for it (try --help)\n"},
      {{"a.bxf", "\x1b[31m"},  // an escape sequence reaches the terminal quoted, as ls shows it
       "veilbox-keydata-swapper: unexpected argument ''$'\\033''[31m'; the window takes one "
       "volume file "
       "(try --help)\n"},
  };
  const testsupport::TempDir runtime;  // private, as Qt wants it, so that it says nothing of it
  std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
  for (const Case& c : cases) {
    std::vector<std::string> command = {UI_PROGRAM};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(command.back());
    const auto result =
        RunProcess(command, "",
                   {{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "QT_QPA_PLATFORM=offscreen",
                     "XDG_RUNTIME_DIR=" + runtime.Path().string()}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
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
