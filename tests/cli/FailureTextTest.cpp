// The layout of a failure on the terminal, for the failures a real run cannot be made to reach
// from outside the process: a failed write whose state on the disk is unknown, with the journal
// and the backup kept, and a backup that could not be removed.
#include "FailureText.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FailureTextTest, TheReasonFollowsTheTextItBelongsToNotWhatWasKept) {
  cli::Arguments arguments;
  arguments.volume = "/v/volume.bxf";
  keydata::Failure failure =
      keydata::MakeFailure(keydata::FailureKind::UnableToWriteVolume, "/v/volume.bxf",
                           std::make_error_code(std::errc::io_error));
  failure.keptBackupPath = "/v/volume\x1b.keys";
  failure.keptJournalPath = "/v/volume.bxf.kdjournal";
  failure.stateUnknown = true;
  EXPECT_EQ(cli::FailureText(failure, arguments),
            "Unable to write volume file:\n"
            "/v/volume.bxf\n"
            "Input/output error\n"
            "The key blocks' state on the disk could not be confirmed. The way back is kept in "
            "the journal:\n"
            "/v/volume.bxf.kdjournal\n"
            "and in the backup made for this run:\n"
            "'/v/volume'$'\\033''.keys'\n"
            "Once the disk is sound, the next run on this volume completes this run from the "
            "journal.\n");

  failure.stateUnknown = false;
  failure.keptJournalPath.clear();
  EXPECT_EQ(cli::FailureText(failure, arguments),
            "Unable to write volume file:\n"
            "/v/volume.bxf\n"
            "Input/output error\n"
            "The backup made for this run could not be removed:\n"
            "'/v/volume'$'\\033''.keys'\n");
}

// A message that names no file gets the file's name beneath it on the terminal, before the
// reason: the command line may name several.
TEST(FailureTextTest, ATooSmallFileIsNamedBeforeTheReason) {
  cli::Arguments arguments;
  arguments.volume = "/v/volume.bxf";
  arguments.dataFile = "/v/it's.dat";
  const keydata::Failure failure = keydata::MakeFailure(keydata::FailureKind::DataFileTooSmall);
  EXPECT_EQ(cli::FailureText(failure, arguments),
            "File containing random data too small. Must be at least 1056 bytes\n"
            "\"/v/it's.dat\"\n");
}

}  // namespace
