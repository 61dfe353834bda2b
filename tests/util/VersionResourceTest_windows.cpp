// The version block of Windows executables, read as the window reads its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempDir.hpp"
#include "util/FileVersionNumbers.hpp"
#include "util/OwnVersion.hpp"

namespace {

using util::GetFileVersionNumbers;
using util::VersionNumbers;

TEST(VersionResourceTest, ReadsTheVersionBlockOfAnExecutable) {
  // This test program and the command line program have to carry the same version, as one expected
  // value serves the empty path, the program's own lookup and the other file.
  const VersionNumbers expected{1, 0, 0, 11};
  EXPECT_EQ(GetFileVersionNumbers(""), expected);  // the running program
  EXPECT_EQ(util::OwnVersionNumbers(), expected);
  EXPECT_EQ(GetFileVersionNumbers(testsupport::ProgramPath(CLI_PROGRAM)), expected);
}

TEST(VersionResourceTest, AnswersNothingForFilesWithoutAVersionBlock) {
  testsupport::TempDir dir;
  const std::string text = dir.File("text.exe");
  // Patterned bytes under an .exe name: the ending alone must not pass for a program.
  testsupport::WriteAll(text, testsupport::Pattern(4096, 1));
  const testsupport::Bytes program = testsupport::ReadAll(testsupport::ProgramPath(CLI_PROGRAM));
  const std::string truncated = dir.File("truncated.exe");
  // Begins as a real program does but stops after 4096 bytes, so whatever its headers place
  // further on is gone.
  testsupport::WriteAll(truncated, testsupport::Slice(program, 0, 4096));
  for (const std::string& path :
       {testsupport::ProgramPath(NO_VERSION_PROGRAM), dir.File("missing.exe"), dir.Path().string(),
        text, truncated, std::string("C:\\no\\such\\folder\\x.exe")}) {
    EXPECT_EQ(GetFileVersionNumbers(path), std::nullopt) << path;
  }
}

}  // namespace
