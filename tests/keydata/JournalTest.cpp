// The journal a run leaves when it is cut short, as the next run and `show` find it: completed,
// removed when it never became whole, refused when the volume was changed since; and where it
// goes when the volume's folder cannot take it.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "JournalRecord.hpp"
#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "platform/Sha256.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"
#include "tests/support/Process.hpp"

namespace {

using testsupport::Bytes;
using testsupport::Message;
using testsupport::ReadAll;
using testsupport::Step;
using testsupport::texts::Notified;

class JournalTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    before = ReadAll(volume);
    journal = testsupport::JournalBeside(volume);
  }

  // A swap whose flush of the volume failed: its journal kept, the volume written but not
  // confirmed.
  void LeaveAJournal() {
    int seen = 0;
    testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
    ASSERT_TRUE(testsupport::Run(volume).has_value());
    ASSERT_TRUE(std::filesystem::exists(journal));
  }

  Bytes Swapped() const {
    Bytes swapped = before;
    for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
      std::swap(swapped[i], swapped[keydata::SecondKeyBlockOffset + i]);
    }
    return swapped;
  }

  keydata::KeyBlockSummary Show() {
    keydata::KeyBlockSummary summary;
    EXPECT_EQ(Message(keydata::SummarizeKeyBlocks(volume, summary)), "(success)");
    return summary;
  }

  std::string volume;
  Bytes before;
  std::string journal;
};

using Pending = keydata::PendingRun;

// What a run's next run finds is completed, and that alone.
void ExpectCompletedAlone(const std::string& volume, const std::string& journal,
                          const Bytes& completed) {
  keydata::PreparedRun run;
  ASSERT_EQ(Message(keydata::PreparedRun::Prepare(
                keydata::Modification{volume, keydata::KeyBlockAction::SwapKeyBlocks, ""}, run)),
            "(success)");
  EXPECT_FALSE(run.Ready());
  EXPECT_EQ(run.Notes().completedJournal, journal);
  EXPECT_EQ(run.Notes().interruptedCommand, "swap");
  EXPECT_GT(run.Notes().interruptedStarted, 0);
  EXPECT_EQ(ReadAll(volume), completed);
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(JournalTest, ShowReportsAPendingJournalAndItsOwnerAndWritesNothing) {
  EXPECT_EQ(Show().pending, Pending::None);
  LeaveAJournal();
  const Bytes left = ReadAll(volume);
  const keydata::KeyBlockSummary summary = Show();
  EXPECT_EQ(summary.pending, Pending::Complete);
  EXPECT_EQ(summary.journalPath, journal);
  EXPECT_FALSE(summary.journalOwner.empty());
  EXPECT_EQ(keydata::PendingJournalText(summary, "\n"),
            "A journal of an interrupted run is pending, owned by " + summary.journalOwner + ":\n" +
                journal +
                "\nThe next run on this volume completes that run from it, and does nothing "
                "else; the fingerprints above are of the blocks as they are now.");
  EXPECT_EQ(ReadAll(volume), left);
  EXPECT_TRUE(std::filesystem::exists(journal));
}

// The next run of any kind completes the interrupted one and stops: run twice, a swap that was
// cut short is not undone by the second.
TEST_F(JournalTest, NextRunCompletesTheInterruptedOneAndNothingElse) {
  LeaveAJournal();
  testsupport::WriteAll(volume, before);  // as if no write had reached the disk
  ExpectCompletedAlone(volume, journal, Swapped());
  EXPECT_EQ(Message(testsupport::Run(volume)), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
}

// The volume under another name after the run was cut short: renamed in its folder, a second
// hard link, a symbolic link either way round. Its journal is found and completed.
TEST_F(JournalTest, JournalIsFoundUnderAnyNameOfTheVolume) {
  enum class Reach { Renamed, HardLink, ThroughLinkAfterRealName, RealNameAfterLink };
  for (const Reach reach : {Reach::Renamed, Reach::HardLink, Reach::ThroughLinkAfterRealName,
                            Reach::RealNameAfterLink}) {
    SCOPED_TRACE(static_cast<int>(reach));
#if defined(_WIN32)
    // Symbolic links need a privilege Windows gives few accounts (and wine none).
    if (reach == Reach::ThroughLinkAfterRealName || reach == Reach::RealNameAfterLink) continue;
#endif
    testsupport::TempDir place;
    const std::string real = place.File("volume.bxf");
    testsupport::WriteAll(real, before);
    const std::string other = place.File(reach == Reach::Renamed ? "renamed.bxf" : "other.bxf");
    const std::string linkFolder = place.File("links");
    std::filesystem::create_directory(linkFolder);
    const std::string link = linkFolder + "/link.bxf";
#if !defined(_WIN32)
    std::filesystem::create_symlink(real, link);
#endif
    const std::string first = reach == Reach::RealNameAfterLink ? link : real;
    {
      int seen = 0;
      testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
      ASSERT_TRUE(testsupport::Run(first).has_value());
    }
    const std::string left = real + ".kdjournal";  // beside the file, whatever name was used
    ASSERT_TRUE(std::filesystem::exists(left));
    std::string next = real;
    if (reach == Reach::Renamed) {
      std::filesystem::rename(real, other);
      next = other;
    } else if (reach == Reach::HardLink) {
      std::filesystem::create_hard_link(real, other);
      next = other;
    } else if (reach == Reach::ThroughLinkAfterRealName) {
      next = link;
    }
    ExpectCompletedAlone(next, left, Swapped());
  }
}

// One journal under two of the names looked at (the volume named relative to the current
// folder, and by its own full name) is completed once, and removed without a word.
TEST_F(JournalTest, JournalSeenUnderTwoNamesIsCompletedOnce) {
  LeaveAJournal();
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  keydata::RunNotes notes;
  const keydata::MaybeFailure failure = testsupport::Recover("volume.bxf", notes);
  std::filesystem::current_path(back);
  EXPECT_EQ(Message(failure), "(success)");
  EXPECT_FALSE(notes.completedJournal.empty());
  EXPECT_TRUE(notes.warnings.empty()) << keydata::WarningsText(notes.warnings, "\n");
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(ReadAll(volume), Swapped());
}

// Another file now under the volume's name (a copy from before the run moved over it): the
// journal is for another file, so nothing is written and the journal is kept.
TEST_F(JournalTest, JournalOfAnotherFileIsRefusedAndKept) {
  LeaveAJournal();
  const std::string copy = dir.File("copy.bxf");
  testsupport::WriteAll(copy, before);
  std::filesystem::rename(copy, volume);
  EXPECT_EQ(Show().pending, Pending::OfAnotherFile);
  for (const bool backup : {false, true}) {
    keydata::RunNotes notes;
    const keydata::MaybeFailure failure =
        backup ? keydata::BackUpKeyBlocks(volume, dir.File("refused.keys"), notes)
               : testsupport::Run(volume);
    EXPECT_EQ(Message(failure),
              Notified("The journal of an interrupted run at this volume's name was made for "
                       "another file, so it was not applied:",
                       journal) +
                  "\r\nThe volume was replaced since (another file has its name). Nothing was "
                  "written. If that was not meant, put back the file the run was on, under this "
                  "name, and run the command again; if it was, remove the journal.");
    EXPECT_EQ(ReadAll(volume), before);
    EXPECT_TRUE(std::filesystem::exists(journal));
  }
}

// The journal's own form: an empty name claimed by a run cut short goes; anything without the
// journal's form is kept, and the run's journal goes to the state folder; a journal that fails
// its checksum, or has bytes the form does not allow even with a checksum that fits, is set
// aside, and every run but restore is refused.
TEST_F(JournalTest, WhatIsNotAWholeJournalIsNeverAppliedAndOnlyAnEmptyClaimRemoved) {
  LeaveAJournal();
  const Bytes whole = ReadAll(journal);
  std::filesystem::remove(journal);
  // A journal's body with its checksum made to fit, as someone who knows the form would.
  const auto resealed = [](Bytes body) {
    platform::Sha256Digest digest{};
    EXPECT_FALSE(platform::Sha256(body, digest));
    body.insert(body.end(), digest.begin(), digest.end());
    return body;
  };
  const Bytes body = testsupport::Slice(whole, 0, whole.size() - 32);
  Bytes trailing = body;
  trailing.push_back(0);
  // Both blocks' records at offset 0: the second block's offset (u64) follows the first
  // block's 3 sector hash pairs.
  Bytes sameOffset = body;
  keydata::JournalRecord record;
  ASSERT_TRUE(keydata::DecodeJournal(whole, record));
  const std::size_t secondOffsetAt = body.size() - 2 * keydata::KeyBlockSize - (8 + 3 * 64);
  for (std::size_t i = 0; i < 8; ++i) sameOffset[secondOffsetAt + i] = 0;
  Bytes flipped = whole;
  flipped[whole.size() - 100] ^= 1;
  struct Case {
    const char* name;
    Bytes bytes;
    Pending pending;
  };
  const Case cases[] = {
      {"empty claim", Bytes{}, Pending::Remove},
      {"no magic", testsupport::Pattern(whole.size(), 3), Pending::None},
      {"cut short", testsupport::Slice(whole, 0, whole.size() - 1), Pending::Damaged},
      {"a bit flipped", flipped, Pending::Damaged},
      {"bytes after the after images", resealed(trailing), Pending::Damaged},
      {"two blocks at one offset", resealed(sameOffset), Pending::Damaged},
  };
  ASSERT_TRUE(keydata::DecodeJournal(resealed(body), record)) << "the resealing is sound";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteAll(volume, before);
    std::filesystem::remove(journal);
    std::filesystem::remove(journal + "-damaged");
    testsupport::WriteAll(journal, c.bytes);
    ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
    EXPECT_EQ(Show().pending, c.pending);
    const keydata::MaybeFailure failure = testsupport::Run(volume);
    switch (c.pending) {
      case Pending::Remove:
        EXPECT_EQ(Message(failure), "(success)");
        EXPECT_EQ(ReadAll(volume), Swapped());
        EXPECT_FALSE(std::filesystem::exists(journal));
        break;
      case Pending::None:
        EXPECT_EQ(Message(failure), "(success)");
        EXPECT_EQ(ReadAll(volume), Swapped());
        EXPECT_EQ(ReadAll(journal), c.bytes);  // kept as it was
        break;
      default:
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, keydata::FailureKind::JournalDamaged);
        EXPECT_EQ(failure->path, journal + "-damaged");
        EXPECT_EQ(ReadAll(volume), before);
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(ReadAll(journal + "-damaged"), c.bytes);
        // Still refused while it is there; restore is the way out.
        ASSERT_TRUE(testsupport::Run(volume).has_value());
        EXPECT_EQ(ReadAll(volume), before);
        break;
    }
  }
}

// A sector that matches neither image: nothing is written; the journal stays; the message says
// what is known. restore of a backup supersedes it.
TEST_F(JournalTest, TornSectorIsRefusedAndTheJournalKeptUntilARestore) {
  const std::string backup = dir.File("before.keys");
  keydata::RunNotes notes;
  ASSERT_EQ(Message(keydata::BackUpKeyBlocks(volume, backup, notes)), "(success)");
  LeaveAJournal();
  Bytes changed = before;
  changed[keydata::SecondKeyBlockOffset + 600] ^= 0x40;  // the second block's second sector
  testsupport::WriteAll(volume, changed);
  EXPECT_EQ(Show().pending, Pending::Refuse);
  const keydata::MaybeFailure failure = testsupport::Run(volume);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, keydata::FailureKind::JournalDoesNotMatch);
  EXPECT_EQ(ReadAll(volume), changed);
  EXPECT_TRUE(std::filesystem::exists(journal));
  EXPECT_EQ(Message(testsupport::Commit(keydata::Restoration{volume, backup, false})), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(Message(testsupport::Run(volume)), "(success)");
}

#if !defined(_WIN32)
// A volume that may only be read, with a journal: its reason, before anything is written.
TEST_F(JournalTest, ReadOnlyVolumeWithAJournalSaysWhyBeforeWriting) {
  LeaveAJournal();
  testsupport::WriteAll(volume, before);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(volume.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(journal.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(volume.c_str(), 0444), 0);
  const int status = testsupport::RunInChild([&] {
    if (!testsupport::DropRoot() && ::geteuid() == 0) return 3;
    keydata::RunNotes notes;
    const keydata::MaybeFailure failure = testsupport::Recover(volume, notes);
    if (!failure || failure->kind != keydata::FailureKind::UnableToOpenVolume) return 4;
    return failure->reason == std::errc::permission_denied ? 0 : 5;
  });
  if (status == 3) GTEST_SKIP() << "needs an account without root's reach";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_TRUE(std::filesystem::exists(journal));
}

// A journal that another account could have written, with its own bytes as "after": never
// applied, never removed, the owner named. As root, the other account is a child that changes
// to it; without root, the cases this account can make itself.
TEST_F(JournalTest, JournalAnotherAccountCouldHaveWrittenIsNeverApplied) {
  LeaveAJournal();
  const Bytes genuine = ReadAll(journal);
  std::filesystem::remove(journal);
  testsupport::WriteAll(volume, before);
  enum class Plant { OtherOwnerInStickyFolder, WritableByOthers, SymbolicLink, HardLink };
  for (const Plant plant : {Plant::OtherOwnerInStickyFolder, Plant::WritableByOthers,
                            Plant::SymbolicLink, Plant::HardLink}) {
    SCOPED_TRACE(static_cast<int>(plant));
    if (plant == Plant::OtherOwnerInStickyFolder && ::geteuid() != 0) continue;
    std::filesystem::remove(journal);
    const std::string elsewhere = dir.File("elsewhere.kdj");
    std::filesystem::remove(elsewhere);
    switch (plant) {
      case Plant::OtherOwnerInStickyFolder: {
        ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
        const int status = testsupport::RunInChild([&] {
          if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
          testsupport::WriteAll(journal, genuine);
          return ::chmod(journal.c_str(), 0644) == 0 ? 0 : 2;
        });
        ASSERT_EQ(status, 0);
        break;
      }
      case Plant::WritableByOthers:
        testsupport::WriteAll(journal, genuine);
        ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
        break;
      case Plant::SymbolicLink:
        testsupport::WriteAll(elsewhere, genuine);
        std::filesystem::create_symlink(elsewhere, journal);
        break;
      case Plant::HardLink:
        testsupport::WriteAll(elsewhere, genuine);
        ASSERT_EQ(::chmod(elsewhere.c_str(), 0600), 0);
        std::filesystem::create_hard_link(elsewhere, journal);
        break;
    }
    const keydata::MaybeFailure failure = testsupport::Run(volume);
    if (plant == Plant::SymbolicLink) {
      // A link is no journal: kept, and the run does its own work with its journal elsewhere.
      EXPECT_EQ(Message(failure), "(success)");
      EXPECT_EQ(ReadAll(volume), Swapped());
      testsupport::WriteAll(volume, before);
    } else {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->kind, keydata::FailureKind::JournalNotTrusted) << Message(failure);
      EXPECT_EQ(Show().pending, Pending::NotTrusted);
      if (plant == Plant::OtherOwnerInStickyFolder) {
        EXPECT_EQ(failure->owner, "nobody");
      }
      EXPECT_EQ(ReadAll(volume), before);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(journal) || std::filesystem::exists(journal));
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
    std::filesystem::remove(journal);
  }
}
#endif

#if !defined(_WIN32)
// A colleague on a shared volume whose owner's run was cut short: the journal is the owner's,
// and the colleague may not read it. The run is refused, and says whose it is and what to ask.
TEST_F(JournalTest, JournalTheUserMayNotReadIsRefusedWithWhomToAsk) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the files to other accounts";
  LeaveAJournal();
  for (const std::string& path : {volume, journal}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
  ASSERT_EQ(::chmod(volume.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const Bytes left = ReadAll(volume);
  const int status = testsupport::RunInChild([&] {
    if (::setgid(65533) != 0 || ::setuid(65533) != 0) return 1;
    const keydata::MaybeFailure failure = testsupport::Run(volume);
    if (!failure || failure->kind != keydata::FailureKind::UnableToReadJournal) return 2;
    const std::string expected = Notified(testsupport::texts::kReadJournal, journal) +
                                 "\r\nIt belongs to nobody: ask that account to complete it, "
                                 "with: veilbox-keydata recover \"" +
                                 volume + "\"";
    return Message(failure) == expected ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(volume), left);
  EXPECT_TRUE(std::filesystem::exists(journal));
}
#endif

#if !defined(_WIN32)  // a folder its account may not write, tried without root's reach
// Where the volume's folder cannot be written, the journal goes to the state folder (made 0700),
// named after the volume's identity, and is completed from there.
TEST_F(JournalTest, FolderThatCannotBeWrittenSendsTheJournalToTheStateFolder) {
  const std::filesystem::path state = dir.Path() / "state";
  std::filesystem::create_directory(state);
  if (::geteuid() == 0) {
    for (const std::string& path : {volume, state.string()}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  // Read-only for its owner too, who is the child where the test is not run as root.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  const int status = testsupport::RunInChild([&] {
    if (!testsupport::DropRoot() && ::geteuid() == 0) return 3;
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string inState = testsupport::JournalInStateFolder(volume);
    {
      int seen = 0;
      testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
      const keydata::MaybeFailure failure = testsupport::Run(volume);
      if (Message(failure) != Notified(testsupport::texts::kWriteVolume, volume) +
                                  testsupport::texts::Unconfirmed(inState)) {
        return 4;
      }
    }
    struct stat folder {};
    struct stat file {};
    if (::stat((state / "veilbox-keydata").c_str(), &folder) != 0 ||
        (folder.st_mode & 07777) != 0700 || ::stat(inState.c_str(), &file) != 0 ||
        (file.st_mode & 07777) != 0600) {
      return 5;
    }
    if (std::filesystem::exists(testsupport::JournalBeside(volume))) return 6;
    keydata::KeyBlockSummary summary;
    if (keydata::SummarizeKeyBlocks(volume, summary) || summary.journalPath != inState) return 7;
    keydata::RunNotes notes;
    if (testsupport::Recover(volume, notes) || notes.completedJournal != inState) return 8;
    return std::filesystem::exists(inState) ? 9 : 0;
  });
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // for the folder's removal
  if (status == 3) GTEST_SKIP() << "needs an account without root's reach";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(volume), Swapped());
}

// Where the volume's folder cannot be written and the state folder cannot be used either, the
// run says why for both, and writes nothing.
TEST_F(JournalTest, NoPlaceForTheJournalSaysWhyForBothPlaces) {
  const std::filesystem::path shared = dir.Path() / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // writable by others: not trusted
  if (::geteuid() == 0) {
    for (const std::string& path : {volume, shared.string()}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  const std::string opening = Notified("Unable to create journal file:", journal) +
                              "\r\nIt could not go in your state folder instead:\r\n";
  const struct {
    const char* stateHome;  // nullptr: neither XDG_STATE_HOME nor HOME set
    std::string expected;
  } cases[] = {
      {nullptr, opening + "there is no state folder: neither XDG_STATE_HOME nor HOME names a "
                          "folder by its full path"},
      {shared.c_str(), opening + shared.string() +
                           "\r\nanother account owns it or could write there, or it is a "
                           "symbolic link"},
  };
  bool skipped = false;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stateHome ? test.stateHome : "no state folder");
    const int status = testsupport::RunInChild([&] {
      if (!testsupport::DropRoot() && ::geteuid() == 0) return 3;
      ::unsetenv("HOME");
      if (test.stateHome) {
        ::setenv("XDG_STATE_HOME", test.stateHome, 1);
      } else {
        ::unsetenv("XDG_STATE_HOME");
      }
      const std::string message = Message(testsupport::Run(volume));
      if (message == test.expected) return 0;
      std::fprintf(stderr, "the message was: %s\n", message.c_str());
      return 4;
    });
    skipped = status == 3;
    if (skipped) break;
    EXPECT_EQ(status, 0);
  }
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // for the folder's removal
  if (skipped) GTEST_SKIP() << "needs an account without root's reach";
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator());
}
#endif

}  // namespace
