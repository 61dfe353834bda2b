// The state folder: where it goes, what is made and flushed on the way, and which folders on its
// path are trusted to hold a journal. Each case has its own HOME (and XDG_STATE_HOME) in a fresh
// folder; the cases with another account's folders need root, to chown them to "nobody".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/StateFolder.hpp"
#include "tests/support/ScopedVariable.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Errc;
using platform::fault::Step;

constexpr char kProgram[] = "veilbox-test";
constexpr uid_t kNobody = 65534;

using testsupport::ScopedVariable;

// The folder changes the platform layer reports while it lives: what was made and flushed.
class FolderRecorder {
 public:
  FolderRecorder() {
    platform::fault::SetRecorder([this](const platform::fault::Event& event) {
      if (event.step == Step::MakeFolder || event.step == Step::SyncFolder) {
        changes.emplace_back(event.step, event.path);
      }
    });
  }
  ~FolderRecorder() { platform::fault::SetRecorder({}); }
  FolderRecorder(const FolderRecorder&) = delete;
  FolderRecorder& operator=(const FolderRecorder&) = delete;

  std::vector<std::pair<Step, std::string>> changes;
};

// Everything below `root`, links not followed, with its mode and owner: what a run changed.
std::map<std::string, std::pair<mode_t, uid_t>> Snapshot(const std::string& root) {
  std::map<std::string, std::pair<mode_t, uid_t>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) == 0) {
      entries[entry.path().string()] = {st.st_mode, st.st_uid};
    }
  }
  return entries;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void MakeFolder(const std::string& path, mode_t mode, uid_t owner = ::geteuid()) {
  ASSERT_TRUE(fs::create_directory(path)) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  if (owner != ::geteuid()) {
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
  }
}

class StateFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
    MakeFolder(home, 0700);
  }

  // A path below the case's folder.
  std::string At(const std::string& below) const { return dir.File(below); }

  ScopedVariable homeVariable{"HOME"};
  ScopedVariable stateVariable{"XDG_STATE_HOME"};
  testsupport::TempDir dir;
  const std::string home = At("home");
  const std::string folder = At("home/.local/state/veilbox-test");
};

// Each folder made is 0700 whatever the umask, flushed itself, and then flushed into the folder
// above it, before the next is made in it and before the call returns: a journal made in it
// must not lose its folder to a power cut.
TEST_F(StateFolderTest, FoldersMadeAreOwnerOnlyAndFlushedIntoTheFolderAbove) {
  // Each folder made, flushed, and then the folder above it, before the next is made.
  const std::vector<std::pair<Step, std::string>> kEveryFolderMade = {
      {Step::MakeFolder, "home/.local"},
      {Step::SyncFolder, "home/.local"},
      {Step::SyncFolder, "home"},
      {Step::MakeFolder, "home/.local/state"},
      {Step::SyncFolder, "home/.local/state"},
      {Step::SyncFolder, "home/.local"},
      {Step::MakeFolder, "home/.local/state/veilbox-test"},
      {Step::SyncFolder, "home/.local/state/veilbox-test"},
      {Step::SyncFolder, "home/.local/state"}};
  const struct {
    const char* what;
    std::function<void()> before;
    mode_t umask;
    std::string expected;
    std::vector<std::pair<Step, std::string>> changes;
  } cases[] = {
      {"an empty HOME", [] {}, 022, "home/.local/state/veilbox-test", kEveryFolderMade},
      {"an empty HOME under a umask that takes the owner's write", [] {}, 0277,
       "home/.local/state/veilbox-test", kEveryFolderMade},
      {"HOME with .local/state",
       [&] {
         MakeFolder(At("home/.local"), 0755);
         MakeFolder(At("home/.local/state"), 0755);
       },
       022,
       "home/.local/state/veilbox-test",
       {{Step::MakeFolder, "home/.local/state/veilbox-test"},
        {Step::SyncFolder, "home/.local/state/veilbox-test"},
        {Step::SyncFolder, "home/.local/state"}}},
      {"an XDG_STATE_HOME not made yet",
       [&] { ::setenv("XDG_STATE_HOME", At("xdg").c_str(), 1); },
       022,
       "xdg/veilbox-test",
       {{Step::MakeFolder, "xdg"},
        {Step::SyncFolder, "xdg"},
        {Step::SyncFolder, ""},
        {Step::MakeFolder, "xdg/veilbox-test"},
        {Step::SyncFolder, "xdg/veilbox-test"},
        {Step::SyncFolder, "xdg"}}},
      {"an XDG_STATE_HOME given with a delimiter at its end",
       [&] {
         MakeFolder(At("xdg"), 0700);
         ::setenv("XDG_STATE_HOME", (At("xdg") + "//").c_str(), 1);
       },
       022,
       "xdg/veilbox-test",
       {{Step::MakeFolder, "xdg/veilbox-test"},
        {Step::SyncFolder, "xdg/veilbox-test"},
        {Step::SyncFolder, "xdg"}}},
      {"a state folder that is there",
       [&] { fs::create_directories(folder); },
       022,
       "home/.local/state/veilbox-test",
       {}},
  };
  const std::string top = dir.Path().string();
  const auto full = [&](const std::string& below) { return below.empty() ? top : At(below); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(At("home/.local"));
    fs::remove_all(At("xdg"));
    ::unsetenv("XDG_STATE_HOME");
    c.before();
    std::string made;
    std::string culprit = "(unchanged)";
    platform::FileId id;
    std::vector<std::pair<Step, std::string>> changes;
    {
      FolderRecorder recorder;
      const mode_t old = ::umask(c.umask);
      const std::error_code error = platform::StateFolder(kProgram, made, culprit, &id);
      ::umask(old);
      EXPECT_FALSE(error) << error.message();
      changes = recorder.changes;
    }
    EXPECT_EQ(made, full(c.expected));
    EXPECT_EQ(culprit, "");
    std::vector<std::pair<Step, std::string>> expected;
    for (const auto& [step, below] : c.changes) expected.emplace_back(step, full(below));
    EXPECT_EQ(changes, expected);
    for (const auto& [step, below] : c.changes) {
      if (step == Step::MakeFolder) {
        EXPECT_EQ(ModeOf(full(below)), 0700u) << below;
      }
    }
    struct stat st {};
    ASSERT_EQ(::stat(full(c.expected).c_str(), &st), 0);
    EXPECT_EQ(ModeOf(full(c.expected)), 0700u);
    EXPECT_TRUE(id == (platform::FileId{st.st_dev, st.st_ino}));
  }
}

// A folder on the path that another account could change, or that is a link to somewhere else,
// is not used, and the run is told which: neither call makes or changes anything. `culprit` is
// below the case's folder, or a full path.
struct TrustCase {
  const char* what;
  std::function<void(const StateFolderTest&)> before;
  std::error_code error;
  std::string culprit;
};

class StateFolderTrustTest : public StateFolderTest {
 protected:
  void Expect(const TrustCase& c) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    MakeFolder(home, 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_STATE_HOME");
    c.before(*this);
    const std::string top = dir.Path().string();
    const auto before = Snapshot(top);
    const std::string culprit = c.culprit[0] == '/' ? c.culprit : At(c.culprit);
    const bool inTmp = !fs::exists("/tmp/veilbox-test");
    for (const auto call : {&platform::StateFolder, &platform::CheckStateFolder}) {
      std::string made;
      std::string named;
      EXPECT_EQ(call(kProgram, made, named, nullptr), c.error);
      EXPECT_EQ(named, culprit);
    }
    EXPECT_EQ(Snapshot(top), before) << "something was made or changed";
    if (inTmp && fs::exists("/tmp/veilbox-test")) {
      ADD_FAILURE() << "made in /tmp";
      fs::remove("/tmp/veilbox-test");
    }
  }
};

TEST_F(StateFolderTrustTest, FolderAnyoneElseMayWriteOrThatIsALinkIsNotUsed) {
  const std::error_code untrusted = Errc::StateFolderNotTrusted;
  std::vector<TrustCase> cases = {
      {"XDG_STATE_HOME a sticky folder all may write in",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("shared"), 01777);
         ::setenv("XDG_STATE_HOME", t.At("shared").c_str(), 1);
       },
       untrusted, "shared"},
      {"HOME its group may write in",
       [](const StateFolderTest& t) { ASSERT_EQ(::chmod(t.home.c_str(), 0770), 0); }, untrusted,
       "home"},
      {".local its group may write in",
       [](const StateFolderTest& t) { MakeFolder(t.At("home/.local"), 0775); }, untrusted,
       "home/.local"},
      {"the program's folder others may write in",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("home/.local"), 0700);
         MakeFolder(t.At("home/.local/state"), 0700);
         MakeFolder(t.folder, 0777);
       },
       untrusted, "home/.local/state/veilbox-test"},
      {"HOME a link to the user's own folder",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("real"), 0700);
         fs::remove(t.home);
         fs::create_directory_symlink(t.At("real"), t.home);
       },
       untrusted, "home"},
      {".local a link to the user's own folder",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("elsewhere"), 0700);
         fs::create_directory_symlink(t.At("elsewhere"), t.At("home/.local"));
       },
       untrusted, "home/.local"},
      {"the program's folder a link to the user's own folder",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("home/.local"), 0700);
         MakeFolder(t.At("home/.local/state"), 0700);
         MakeFolder(t.At("elsewhere"), 0700);
         fs::create_directory_symlink(t.At("elsewhere"), t.folder);
       },
       untrusted, "home/.local/state/veilbox-test"},
      {"a dangling link where .local goes",
       [](const StateFolderTest& t) {
         fs::create_directory_symlink(t.At("nowhere"), t.At("home/.local"));
       },
       untrusted, "home/.local"},
      {"a file where .local goes",
       [](const StateFolderTest& t) {
         ASSERT_EQ(std::system(("touch '" + t.At("home/.local") + "'").c_str()), 0);
       },
       std::make_error_code(std::errc::not_a_directory), "home/.local"},
  };
  if ((ModeOf("/tmp") & 01777) == 01777) {  // only looked at: nothing may be made there
    cases.push_back({"XDG_STATE_HOME the system's /tmp",
                     [](const StateFolderTest&) { ::setenv("XDG_STATE_HOME", "/tmp", 1); },
                     untrusted, "/tmp"});
  }
  for (const TrustCase& c : cases) Expect(c);
}

// Folders owned by "nobody": HOME as root has it after su without -, XDG_STATE_HOME in a sticky
// folder another user made, the program's folder. Root alone can give a folder away.
TEST_F(StateFolderTrustTest, FolderOfAnotherAccountIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can chown a folder to another account";
  const std::error_code untrusted = Errc::StateFolderNotTrusted;
  const TrustCase cases[] = {
      {"HOME of another account",
       [](const StateFolderTest& t) { ASSERT_EQ(::chown(t.home.c_str(), kNobody, kNobody), 0); },
       untrusted, "home"},
      {"XDG_STATE_HOME another account made, in a sticky folder",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("shared"), 01777);
         MakeFolder(t.At("shared/x"), 0700, kNobody);
         ::setenv("XDG_STATE_HOME", t.At("shared/x").c_str(), 1);
       },
       untrusted, "shared/x"},
      {"the program's folder owned by another account",
       [](const StateFolderTest& t) {
         MakeFolder(t.At("home/.local"), 0700);
         MakeFolder(t.At("home/.local/state"), 0700);
         MakeFolder(t.folder, 0700, kNobody);
       },
       untrusted, "home/.local/state/veilbox-test"},
  };
  for (const TrustCase& c : cases) Expect(c);
}

// A program's folder of the user's own with a mode wider than 0700 that lets no one else write
// is narrowed to 0700 by the call that makes; the call that only looks trusts it as it is.
TEST_F(StateFolderTest, WiderModeOfTheProgramsFolderIsNarrowed) {
  for (const mode_t mode : {0755u, 0750u, 0711u, 0500u}) {
    SCOPED_TRACE(mode);
    fs::remove_all(At("home/.local"));
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    std::string made;
    std::string culprit;
    EXPECT_FALSE(platform::CheckStateFolder(kProgram, made, culprit));
    EXPECT_EQ(ModeOf(folder), mode);
    EXPECT_FALSE(platform::StateFolder(kProgram, made, culprit));
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
}

// The XDG rules: a relative XDG_STATE_HOME (or an empty one) is ignored, and HOME's
// .local/state is used; nothing is made where the relative path would lead.
TEST_F(StateFolderTest, RelativeXdgStateHomeIsIgnored) {
  const fs::path old = fs::current_path();
  fs::current_path(dir.Path());
  for (const char* state : {"state", "./state", "", "state/"}) {
    SCOPED_TRACE(state);
    ::setenv("XDG_STATE_HOME", state, 1);
    std::string path;
    EXPECT_FALSE(platform::StateFolderPath(kProgram, path));
    EXPECT_EQ(path, folder);
    std::string made;
    std::string culprit;
    EXPECT_FALSE(platform::StateFolder(kProgram, made, culprit));
    EXPECT_EQ(made, folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(At("state")));
  }
  fs::current_path(old);
}

// Neither variable naming a folder by its full path: no state folder at all, and said so.
TEST_F(StateFolderTest, NoFolderByItsFullPathIsNoStateFolder) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "home", "~/x"}) {
    SCOPED_TRACE(value ? value : "(no HOME)");
    if (value) {
      ::setenv("HOME", value, 1);
    } else {
      ::unsetenv("HOME");
    }
    ::setenv("XDG_STATE_HOME", "state", 1);
    std::string path = "(unchanged)";
    EXPECT_EQ(platform::StateFolderPath(kProgram, path), Errc::NoStateFolder);
    EXPECT_EQ(path, "");
    for (const auto call : {&platform::StateFolder, &platform::CheckStateFolder}) {
      std::string made = "(unchanged)";
      std::string culprit = "(unchanged)";
      const std::error_code error = call(kProgram, made, culprit, nullptr);
      EXPECT_EQ(error, Errc::NoStateFolder);
      EXPECT_EQ(error.message(),
                "there is no state folder: neither XDG_STATE_HOME nor HOME names a folder by its "
                "full path");
      EXPECT_EQ(made, "");
      EXPECT_EQ(culprit, "");
    }
  }
}

// The call that only looks makes nothing: a folder missing on the way is no state folder yet,
// named; one that is there and trusted gives its path and identity.
TEST_F(StateFolderTest, CheckMakesNothing) {
  const auto before = Snapshot(dir.Path().string());
  std::string made;
  std::string culprit;
  EXPECT_EQ(platform::CheckStateFolder(kProgram, made, culprit),
            std::errc::no_such_file_or_directory);
  EXPECT_EQ(made, folder);
  EXPECT_EQ(culprit, At("home/.local"));
  EXPECT_EQ(Snapshot(dir.Path().string()), before);

  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  platform::FileId id;
  EXPECT_FALSE(platform::CheckStateFolder(kProgram, made, culprit, &id));
  EXPECT_EQ(culprit, "");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(id == (platform::FileId{st.st_dev, st.st_ino}));
}

}  // namespace
