// What a killed test leaves is released by the next run: its folder, the mount in it and the
// loop device over its file, and nothing of a test that still runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FatFolder.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Leftovers.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Released;
using testsupport::RunProcess;

// Loop devices whose file lies under `folder`.
std::vector<std::string> LoopDevicesOver(const fs::path& folder) {
  std::vector<std::string> devices;
  for (const auto& device : fs::directory_iterator("/sys/block")) {
    std::ifstream file(device.path() / "loop" / "backing_file");
    std::string backing;
    if (std::getline(file, backing) && backing.rfind(folder.string() + "/", 0) == 0) {
      devices.push_back(device.path().filename().string());
    }
  }
  return devices;
}

// The same, once the kernel has let go of them: a loop device detached while another opener (udev
// probing it, say) holds it goes only when that opener closes it. Waits for that, a minute at most.
std::vector<std::string> LoopDevicesLeftOver(const fs::path& folder) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::vector<std::string> devices = LoopDevicesOver(folder);
  while (!devices.empty() && std::chrono::steady_clock::now() < end) {
    ::usleep(10000);
    devices = LoopDevicesOver(folder);
  }
  return devices;
}

class LeftoversTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;  // the temporary folder of the runs here
};

// A test process killed while it held a folder with a mount (a FAT image, through a loop device
// as root, else FUSE) and, as root, a loop device over a file of its own.
TEST_F(LeftoversTest, KilledTestsFolderMountAndLoopDeviceAreReleased) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    auto* dir = new testsupport::TempDir;  // never released: the process is killed
    testsupport::WriteAll(dir->File("device.img"), testsupport::Bytes(1 << 20, 7));
    std::string loop;
    if (::geteuid() == 0) {
      loop = RunProcess({"/usr/sbin/losetup", "--find", "--show", dir->File("device.img")}).out;
    }
    auto* fat = new testsupport::FatFolder(dir->Path().string());
    const std::string said = dir->Path().string() + "\n" +
                             (fat->Unavailable().empty() ? "1" : "0") + "\n" +
                             (loop.empty() ? "\n" : loop);
    if (::write(report[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) {
      std::_Exit(1);
    }
    ::close(report[1]);
    ::pause();
    std::_Exit(0);
  }
  ::close(report[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
    if (std::count(said.begin(), said.end(), '\n') >= 3) break;
  }
  ::close(report[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::istringstream lines(said);
  std::string folder, mounted, loop;
  ASSERT_TRUE(std::getline(lines, folder) && std::getline(lines, mounted) &&
              std::getline(lines, loop))
      << "the child said: " << said;
  ASSERT_TRUE(fs::exists(folder));
  if (::geteuid() == 0) {
    ASSERT_FALSE(loop.empty()) << "no loop device could be made";
  }

  const std::vector<Released> released = testsupport::ReleaseLeftovers(temp.Path());
  ASSERT_EQ(released.size(), 1u);
  std::cout << testsupport::Describe(released[0]) << '\n';
  EXPECT_EQ(released[0].folder, fs::path(folder));
  EXPECT_EQ(released[0].kept, "");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(fs::directory_iterator(temp.Path()), fs::directory_iterator()) << "a folder was kept";
  if (mounted == "1") {
    EXPECT_EQ(released[0].unmounted, std::vector<std::string>{folder + "/fat"});
  } else {
    std::cout << "no FAT mount could be made here: released without one\n";
  }
  if (!loop.empty()) {
    EXPECT_EQ(released[0].detached,
              std::vector<std::string>{loop + " (over " + folder + "/device.img)"});
  }
  EXPECT_EQ(testsupport::MountsUnder(temp.Path()), std::vector<std::string>{});
  EXPECT_EQ(LoopDevicesLeftOver(temp.Path()), std::vector<std::string>{});
  EXPECT_NE(testsupport::Describe(released[0]).find(folder), std::string::npos);
}

// What a test process's first folder does: the release runs before it, and the folder is made.
TEST_F(LeftoversTest, FirstFolderOfAProcessIsMade) { EXPECT_TRUE(fs::is_directory(temp.Path())); }

// The release the next test process makes before its first folder detaches a killed test's loop
// device, and only that: it runs to its end, and the test's own loop devices are not its to
// detach (a sanitizer build once linked the owner of LoopDevice.hpp in place of the release's
// record of a loop device, and hung there).
TEST_F(LeftoversTest, NextTestProcessReleasesALoopDeviceItsKilledPredecessorLeft) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a loop device needs root";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    auto* dir = new testsupport::TempDir;  // never released: the process is killed
    testsupport::WriteAll(dir->File("device.img"), testsupport::Bytes(1 << 20, 7));
    RunProcess({"/usr/sbin/losetup", "--find", dir->File("device.img")});
    ::raise(SIGKILL);
  }
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(LoopDevicesOver(temp.Path()).size(), 1u);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    if (std::string(*variable).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*variable);
  }
  environment.push_back("TMPDIR=" + temp.Path().string());
  const auto next = RunProcess({fs::read_symlink("/proc/self/exe").string(),
                                "--gtest_filter=LeftoversTest.FirstFolderOfAProcessIsMade"},
                               "", environment);
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_NE(next.err.find("detached"), std::string::npos) << next.err;
  EXPECT_EQ(LoopDevicesLeftOver(temp.Path()), std::vector<std::string>{});
}

// The identity of a process that has ended.
std::string EndedIdentity(const testsupport::TempDir& temp) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream(temp.File("child")) << testsupport::OwnIdentity();
    std::_Exit(0);
  }
  ::waitpid(child, nullptr, 0);
  std::string ended;
  std::ifstream(temp.File("child")) >> ended;
  fs::remove(temp.File("child"));
  return ended;
}

// A loop device left over a file whose folder has been removed since.
TEST_F(LeftoversTest, LoopDeviceOverAFileOfAFolderGoneIsDetached) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a loop device needs root";
  const fs::path folder = temp.Path() / ("vbtest-" + EndedIdentity(temp) + "-1");
  fs::create_directory(folder);
  testsupport::WriteAll((folder / "device.img").string(), testsupport::Bytes(1 << 20, 7));
  const auto made = RunProcess({"/usr/sbin/losetup", "--find", "--show", folder / "device.img"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  fs::remove_all(folder);
  const std::string loop = made.out.substr(0, made.out.find('\n'));

  const std::vector<Released> released = testsupport::ReleaseLeftovers(temp.Path());
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].folder, folder);
  EXPECT_EQ(released[0].detached,
            std::vector<std::string>{loop + " (over " + (folder / "device.img").string() +
                                     " (deleted))"});
  EXPECT_EQ(LoopDevicesLeftOver(temp.Path()), std::vector<std::string>{});
}

// Which folders a run releases, by their names and what they are.
TEST_F(LeftoversTest, OnlyFoldersOfEndedProcessesAreReleased) {
  const std::string own = testsupport::OwnIdentity();
  const std::string pid = own.substr(0, own.find('-'));
  const std::string start = own.substr(own.find('-') + 1);
  const std::string ended = EndedIdentity(temp);

  struct Case {
    std::string name;
    bool released;
  };
  const Case cases[] = {
      {"vbtest-" + own + "-1", false},                // this process: running
      {"vbtest-" + ended + "-2", true},               // ended
      {"vbtest-" + pid + "-" + start + "0-3", true},  // the id, given again
      {"vbtest-4", false},                            // unnamed, changed now
      {"vbtest-5", true},                             // unnamed, two days old
      {"vbtest-" + ended, false},                     // not a name TempDir makes
      {"vbtest-" + ended + "-x", false},
      {"other-" + ended + "-6", false},
  };
  for (const Case& c : cases) fs::create_directory(temp.Path() / c.name);
  fs::last_write_time(temp.Path() / "vbtest-5",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  // Not a folder of this account's, or no folder: a link to one, a file.
  fs::create_directory_symlink(temp.Path() / ("vbtest-" + ended + "-2"),
                               temp.Path() / ("vbtest-" + ended + "-7"));
  std::ofstream(temp.Path() / ("vbtest-" + ended + "-8")) << "a file";
  const bool root = ::geteuid() == 0;
  if (root) {
    fs::create_directory(temp.Path() / ("vbtest-" + ended + "-9"));
    ASSERT_EQ(::chown((temp.Path() / ("vbtest-" + ended + "-9")).c_str(), 65534, 65534), 0);
  }

  std::set<std::string> released;
  for (const Released& folder : testsupport::ReleaseLeftovers(temp.Path())) {
    EXPECT_EQ(folder.kept, "") << folder.folder;
    released.insert(folder.folder.filename().string());
  }
  for (const Case& c : cases) {
    EXPECT_EQ(released.count(c.name), c.released ? 1u : 0u) << c.name;
    EXPECT_EQ(fs::exists(temp.Path() / c.name), !c.released) << c.name;
  }
  EXPECT_EQ(released.size(), 3u);
  EXPECT_TRUE(fs::is_symlink(temp.Path() / ("vbtest-" + ended + "-7")));
  EXPECT_TRUE(fs::is_regular_file(temp.Path() / ("vbtest-" + ended + "-8")));
  if (root) {
    EXPECT_TRUE(fs::is_directory(temp.Path() / ("vbtest-" + ended + "-9")));
  }
}

}  // namespace
