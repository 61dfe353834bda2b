// The layout of a failure on the terminal, for the failures a real run cannot be made to reach
// from outside the process: an undo that failed, with the backup kept.
#include "FailureText.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FailureTextTest, TheReasonFollowsTheTextItBelongsToNotTheKeptBackup) {
  cli::Arguments arguments;
  arguments.volume = "/v/volume.bxf";
  keydata::Failure failure =
      keydata::MakeFailure(keydata::FailureKind::UnableToWriteVolume, "/v/volume.bxf",
                           std::make_error_code(std::errc::io_error));
  failure.keptBackupPath = "/v/volume\x1b.keys";
  failure.volumeMayBeDamaged = true;
  EXPECT_EQ(cli::FailureText(failure, arguments),
            "Unable to write volume file:\n"
            "/v/volume.bxf\n"
            "Input/output error\n"
            "The volume may be damaged. Its key blocks as they were are kept in:\n"
            "'/v/volume'$'\\033''.keys'\n");

  failure.volumeMayBeDamaged = false;
  EXPECT_EQ(cli::FailureText(failure, arguments),
            "Unable to write volume file:\n"
            "/v/volume.bxf\n"
            "Input/output error\n"
            "The backup made for this run could not be removed:\n"
            "'/v/volume'$'\\033''.keys'\n");
}

}  // namespace
