#include "keydata/VolumePath.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// "does not exist" is said only of a path that names nothing or a folder; a path that cannot be
// examined goes on to the open, which says why it fails.
TEST(VolumePathTest, OnlyNothingOrAFolderDoesNotExist) {
  testsupport::TempDir dir;
  const std::string file = dir.File("volume.bxf");
  testsupport::WriteAll(file, testsupport::Pattern(10, 1));
#if !defined(_WIN32)
  std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));
#endif
  std::string tooLong = dir.Path().string();
  while (tooLong.size() < 4096) tooLong += "/" + std::string(200, 'd');

  const std::pair<std::string, bool> cases[] = {
    {file, true},
    {"", false},
    {dir.File("missing.bxf"), false},
    {dir.Path().string(), false},
    {dir.Path().string() + "/", false},
#if !defined(_WIN32)
    {dir.File("dangling"), false},
#endif
    {file + "/inside", false},  // a file on the way names nothing below it
#if !defined(_WIN32)            // Windows reaches such a path through its \\?\ form
    {tooLong, true},            // cannot be examined: the open says why
#endif
    {file + std::string(1, '\0'), false},
  };
  for (const auto& [path, exists] : cases) {
    EXPECT_EQ(keydata::VolumeFileExists(path), exists) << path.substr(0, 80);
  }
  EXPECT_EQ(keydata::VolumeDoesNotExistMessage("a b"), "Volume file \"a b\" does not exist");
}

}  // namespace
