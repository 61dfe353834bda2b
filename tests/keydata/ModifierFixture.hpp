// A temporary folder with volumes whose every byte is known, and a notifier that records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keydata/KeyBlockModifier.hpp"
#include "keydata/Layout.hpp"
#include "keydata/PreparedRun.hpp"
#include "platform/Errors.hpp"
#include "tests/support/ExpectedTexts.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace testsupport {

struct RunResult {
  bool ok = false;
  std::vector<std::string> messages;
};

inline RunResult Modify(const std::string& volume, keydata::KeyBlockAction action,
                        const std::string& dataFile = "") {
  RunResult result;
  result.ok = keydata::ModifyKeyBlocks(
      volume, action, dataFile, [&](const std::string& text) { result.messages.push_back(text); });
  return result;
}

// A prepared run, with a backup when one is named, committed at once; with the OS's reason for
// a failure.
inline keydata::MaybeFailure Commit(const keydata::Modification& modification,
                                    const std::string& backup = "") {
  keydata::PreparedRun run;
  keydata::MaybeFailure failure = keydata::PreparedRun::Prepare(modification, run);
  if (!failure && !backup.empty()) failure = run.AddBackup(backup);
  return failure ? failure : run.Commit();
}
inline keydata::MaybeFailure Commit(const keydata::Restoration& restoration) {
  keydata::PreparedRun run;
  keydata::MaybeFailure failure = keydata::PreparedRun::Prepare(restoration, run);
  return failure ? failure : run.Commit();
}
inline keydata::MaybeFailure Run(
    const std::string& volume,
    keydata::KeyBlockAction action = keydata::KeyBlockAction::SwapKeyBlocks,
    const std::string& dataFile = "", const std::string& backup = "") {
  return Commit(keydata::Modification{volume, action, dataFile}, backup);
}

// The next run after one cut short: `recover`, which completes its journal and nothing else.
inline keydata::MaybeFailure Recover(const std::string& volume, keydata::RunNotes& notes) {
  keydata::PreparedRun run;
  keydata::MaybeFailure failure =
      keydata::PreparedRun::Prepare(keydata::Recovery{volume, false}, run);
  notes = run.Notes();
  return failure;
}

// A failure's message as the window's notifier shows it, or "(success)".
inline std::string Message(const keydata::MaybeFailure& failure) {
  return failure ? keydata::NotifyText(*failure) : std::string("(success)");
}

// The two open-failure messages, exactly as the user sees them.
inline std::string OpenVolumeFailed(const std::string& path) {
  return texts::Notified(texts::kOpenVolume, path);
}
inline std::string OpenDataFailed(const std::string& path) {
  return texts::Notified(texts::kOpenData, path);
}

// Every run on a volume that another opener holds is refused as held, before it writes.
inline void ExpectRefusedAsHeld(const std::string& volume) {
  for (const keydata::KeyBlockAction action :
       {keydata::KeyBlockAction::SwapKeyBlocks, keydata::KeyBlockAction::PseudoRandomSecond}) {
    const auto failure = Run(volume, action);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(Message(failure), OpenVolumeFailed(volume));
    EXPECT_EQ(failure->reason, platform::Errc::InUse);
  }
}

// The file with its two key blocks blanked out: equal for two files exactly when they differ in
// the key blocks alone (the length included).
inline Bytes OutsideKeyBlocks(const Bytes& file) {
  Bytes masked = file;
  const auto blank = [&](std::size_t offset) {
    for (std::size_t i = offset; i < offset + keydata::KeyBlockSize && i < masked.size(); ++i) {
      masked[i] = 0;
    }
  };
  blank(0);
  blank(keydata::SecondKeyBlockOffset);
  return masked;
}

inline Bytes FirstBlock(const Bytes& file) { return Slice(file, 0, keydata::KeyBlockSize); }
inline Bytes SecondBlock(const Bytes& file) {
  return Slice(file, keydata::SecondKeyBlockOffset, keydata::KeyBlockSize);
}

class ModifierTest : public ::testing::Test {
 protected:
  // A state folder of the test's own: journals another test leaves in a shared one would be
  // read by this test's runs, and add steps to its fault tables.
  // (Windows keeps it in %LOCALAPPDATA%, which the tests there share.)
  ModifierTest() {
#if !defined(_WIN32)
    ::setenv("XDG_STATE_HOME", stateHome.Path().c_str(), 1);
#endif
  }

  std::string MakeFile(const std::string& name, std::size_t size, std::uint32_t seed = 1) {
    const std::string path = dir.File(name);
    WriteAll(path, Pattern(size, seed));
    return path;
  }
  std::string MakeVolume(std::size_t size = 3 * keydata::MinimumVolumeSize) {
    return MakeFile("volume.bxf", size);
  }

  TempDir stateHome;
  TempDir dir;
};

}  // namespace testsupport
