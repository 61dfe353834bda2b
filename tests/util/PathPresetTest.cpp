// The file dialog preset's rules, free of any toolkit: the Windows dialog's backslash-and-colon
// paths (drive-relative, UNC), on Linux and under wine alike.
#include "util/PathPreset.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.hpp"

namespace {

using util::PathPreset;
using util::PathPresetFor;

TEST(PathPresetTest, BackslashAndColonDelimitedPaths) {
  struct Case {
    const char* what;
    std::string path;
    PathPreset expected;
  };
  const Case cases[] = {
      {"drive-relative", "C:name.bxf", {"name.bxf", "C:"}},
      {"full path", " C:\\dir\\name.bxf ", {"name.bxf", "C:\\dir\\"}},
      {"network share", "\\\\server\\share\\name.bxf", {"name.bxf", "\\\\server\\share\\"}},
      {"folder with backslash", "C:\\dir\\", {"", "C:\\dir\\"}},
      {"bare name", "name.bxf", {"name.bxf", ""}},
      {"blanks only", " \t ", {"", ""}},
      {"slash is a name character", "a/b.bxf", {"a/b.bxf", ""}},
  };
  // None of these folders exists: a network share is never looked up.
  const auto noFolders = [](const std::string&) { return false; };
  for (const Case& c : cases) {
    EXPECT_EQ(PathPresetFor(c.path, platform::PathStyle::BackslashAndColon, noFolders), c.expected)
        << c.what;
  }
}

TEST(PathPresetTest, AnExistingFolderIsTheFolderItself) {
  testsupport::TempDir dir;
  const std::string folder = dir.Path().string();
  EXPECT_EQ(PathPresetFor("  " + folder + " ", util::kPresetPathStyle), (PathPreset{"", folder}));
  const std::string missing = (dir.Path() / "missing" / "vol.bxf").string();
  const PathPreset split = PathPresetFor(missing, util::kPresetPathStyle);
  EXPECT_EQ(split.fileName, "vol.bxf");
  EXPECT_EQ(split.initialDir + split.fileName, missing);
}

}  // namespace
