// A new file where the file system has no unnamed files (O_TMPFILE): a temporary name beside the
// target stands in, and must neither replace a file that takes the target's name meanwhile nor
// outlive a signal that ends the process. Tried on the file system the tests run on, with
// O_TMPFILE refused through the fault seam, and on a real FAT file system, which also keeps no
// modes and has no hard links: as root through the kernel's vfat, which renames without
// replacing; and through FUSE, which cannot, so the name is claimed by an empty file first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/FaultInjection.hpp"
#include "platform/NewFile.hpp"
#include "platform/SignalGuard.hpp"
#include "tests/support/FatFolder.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::NewFile;
using platform::fault::Step;
using testsupport::Bytes;

std::set<std::string> Contents(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Refuses O_TMPFILE as a file system without it does; every other step runs.
platform::fault::Hook WithoutUnnamedFiles() {
  auto first = std::make_shared<bool>(true);
  return [first](Step step) {
    if (step != Step::Create || !*first) return 0;
    *first = false;
    return EOPNOTSUPP;
  };
}

// Where the fallback path is tried: this file system without O_TMPFILE, then FAT.
enum class Where { WithoutUnnamedFiles, Fat, FatThroughFuse };

class NewFileFallbackTest : public ::testing::TestWithParam<Where> {
 protected:
  void SetUp() override {
    if (GetParam() != Where::WithoutUnnamedFiles) {
      fat = std::make_unique<testsupport::FatFolder>(
          dir.Path().string(), GetParam() == Where::Fat
                                   ? testsupport::FatFolder::Through::KernelOrFuse
                                   : testsupport::FatFolder::Through::FuseOnly);
      if (!fat->Unavailable().empty()) GTEST_SKIP() << fat->Unavailable();
      folder = fat->Path();
    } else {
      folder = dir.File("plain");
      std::filesystem::create_directory(folder);
      hook = std::make_unique<testsupport::ScopedFaultHook>(WithoutUnnamedFiles());
    }
  }
  std::string File(const std::string& name) const { return folder + "/" + name; }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::FatFolder> fat;
  std::unique_ptr<testsupport::ScopedFaultHook> hook;
  std::string folder;
  const Bytes bytes = testsupport::Pattern(7200, 9);
};

// The temporary name is there while the file is unnamed, and only the target's after naming;
// FAT's missing modes are a warning, not a failure.
TEST_P(NewFileFallbackTest, NamedThroughATemporaryNameThatThenGoes) {
  NewFile file;
  ASSERT_FALSE(NewFile::Create(File("keys.bak"), file));
  ASSERT_FALSE(file.WriteAt(0, bytes));
  ASSERT_FALSE(file.Flush());
  const auto during = Contents(folder);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during.begin()->rfind(".keys.bak.", 0), 0u) << *during.begin();
  std::error_code folderError;
  ASSERT_FALSE(file.Name(folderError));
  EXPECT_EQ(Contents(folder), std::set<std::string>{"keys.bak"});
  EXPECT_EQ(testsupport::ReadAll(File("keys.bak")), bytes);
  if (fat) {
    EXPECT_TRUE(file.ModeNotKept()) << "FAT keeps no modes";
  } else {
    EXPECT_FALSE(file.ModeNotKept());
    struct stat named {};
    ASSERT_EQ(::stat(File("keys.bak").c_str(), &named), 0);
    EXPECT_EQ(named.st_mode & 07777, 0600u);
  }
}

// A file that takes the name between the making and the naming stays, byte for byte; the
// naming fails as taken and the temporary name goes.
TEST_P(NewFileFallbackTest, NameTakenMeanwhileIsNeverReplaced) {
  const Bytes theirs = testsupport::Pattern(100, 3);
  {
    NewFile file;
    ASSERT_FALSE(NewFile::Create(File("keys.bak"), file));
    ASSERT_FALSE(file.WriteAt(0, bytes));
    ASSERT_FALSE(file.Flush());
    testsupport::WriteAll(File("keys.bak"), theirs);
    std::error_code folderError;
    EXPECT_EQ(file.Name(folderError), std::errc::file_exists);
  }
  EXPECT_EQ(testsupport::ReadAll(File("keys.bak")), theirs);
  EXPECT_EQ(Contents(folder), std::set<std::string>{"keys.bak"});
}

// Another program that makes a file under the name, O_EXCL, in the last moment before the
// naming call that could replace it: on FAT through FUSE the rename without replacing and the
// link are refused (the first two naming calls), so the third is the plain rename, which must
// find the name claimed already. Where the first call names the file there is no third.
TEST_P(NewFileFallbackTest, NameTakenBeforeThePlainRenameIsNeverReplaced) {
  const Bytes theirs = testsupport::Pattern(100, 3);
  NewFile file;
  ASSERT_FALSE(NewFile::Create(File("keys.bak"), file));
  ASSERT_FALSE(file.WriteAt(0, bytes));
  ASSERT_FALSE(file.Flush());
  int calls = 0;
  int rival = -1;
  int rivalError = 0;
  std::error_code named;
  {
    // In place of the fixture's, whose one refusal (of O_TMPFILE) is spent.
    testsupport::ScopedFaultHook naming([&](Step step) {
      if (step == Step::Link && ++calls == 3) {
        rival = ::open(File("keys.bak").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        rivalError = rival < 0 ? errno : 0;
        if (rival >= 0) {
          const bool whole =
              ::write(rival, theirs.data(), theirs.size()) == static_cast<ssize_t>(theirs.size());
          static_cast<void>(::close(rival));
          EXPECT_TRUE(whole);
        }
      }
      return 0;
    });
    std::error_code folderError;
    named = file.Name(folderError);
  }
  if (GetParam() == Where::FatThroughFuse) {
    EXPECT_EQ(calls, 3);
  }
  if (rival >= 0) {
    // The name was free: the naming must fail as taken, and their file stays as it was.
    EXPECT_EQ(named, std::errc::file_exists);
    EXPECT_EQ(testsupport::ReadAll(File("keys.bak")), theirs);
  } else {
    EXPECT_EQ(rivalError, calls >= 3 ? EEXIST : 0) << "the name was held by the claim";
    EXPECT_FALSE(named) << named.message();
    EXPECT_EQ(testsupport::ReadAll(File("keys.bak")), bytes);
  }
  EXPECT_EQ(Contents(folder), std::set<std::string>{"keys.bak"});
}

// A signal that ends the process while the file is unnamed takes the temporary name with it:
// with no guard, and through a guard of either kind (one thread blocks, two catch), whose
// signal takes its course as the guard ends. Once named, the file stays.
TEST_P(NewFileFallbackTest, EndingSignalRemovesTheTemporaryName) {
  const struct {
    const char* what;
    int signal;
    bool guard;
    bool secondThread;
    bool named;
  } cases[] = {
      {"SIGINT", SIGINT, false, false, false},
      {"SIGTERM", SIGTERM, false, false, false},
      {"SIGHUP", SIGHUP, false, false, false},
      {"SIGTERM in a blocking guard", SIGTERM, true, false, false},
      {"SIGTERM in a catching guard", SIGTERM, true, true, false},
      {"SIGINT after naming in a catching guard", SIGINT, true, true, true},
      {"SIGHUP with a second thread", SIGHUP, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int status = testsupport::RunInChild([&] {
      if (c.secondThread) {
        std::thread([] {
          for (;;) ::pause();
        }).detach();
      }
      NewFile file;
      {
        std::unique_ptr<platform::SignalGuard> guard;
        if (c.guard) guard = std::make_unique<platform::SignalGuard>();
        if (NewFile::Create(File("keys.bak"), file) || file.WriteAt(0, bytes)) return 10;
        std::error_code folderError;
        if (c.named && file.Name(folderError)) return 11;
        ::kill(::getpid(), c.signal);
        if (!c.guard) {
          for (;;) ::pause();  // the signal may be taken by the other thread
        }
      }
      for (;;) ::pause();
    });
    EXPECT_EQ(status, 128 + c.signal);
    if (c.named) {
      EXPECT_EQ(Contents(folder), std::set<std::string>{"keys.bak"});
      std::filesystem::remove(File("keys.bak"));
    } else {
      EXPECT_EQ(Contents(folder), std::set<std::string>{});
    }
  }
}

// The program's own handler and an ignored signal are left as they are, and the default comes
// back once no temporary name is left.
TEST_P(NewFileFallbackTest, OwnHandlersStayAndTheDefaultComesBack) {
  const int status = testsupport::RunInChild([&] {
    if (::signal(SIGUSR1, SIG_IGN) == SIG_ERR) return 10;
    {
      NewFile file;
      if (NewFile::Create(File("keys.bak"), file)) return 11;
      ::kill(::getpid(), SIGUSR1);                           // ignored, as before
      if (::signal(SIGTERM, SIG_DFL) == SIG_DFL) return 12;  // taken while the name lives
      ::signal(SIGTERM, SIG_DFL);
    }
    struct sigaction now {};
    if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(folder), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NewFileFallbackTest,
                         ::testing::Values(Where::WithoutUnnamedFiles, Where::Fat,
                                           Where::FatThroughFuse),
                         [](const ::testing::TestParamInfo<Where>& param) {
                           switch (param.param) {
                             case Where::WithoutUnnamedFiles:
                               return "WithoutUnnamedFiles";
                             case Where::Fat:
                               return "Fat";
                             case Where::FatThroughFuse:
                               return "FatThroughFuse";
                           }
                           return "";
                         });

}  // namespace
