// README.TXT as both viewers read it: all of it up to a megabyte, and a clear refusal, at once,
// of what is not a regular file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Errors.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"
#include "util/ReadmeFile.hpp"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

TEST(ReadmeFileTest, ReadWholeUpToAMegabyte) {
  const testsupport::TempDir dir;
  struct Case {
    const char* what;
    std::size_t size;
    std::size_t read;
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"a few kilobytes", 40000, 40000},
      {"a megabyte", 1 << 20, 1 << 20},
      {"more: cut at a megabyte", (1 << 20) + 1, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::Bytes bytes = testsupport::Pattern(c.size, 7);
    testsupport::WriteAll(dir.File("README.TXT"), bytes);
    std::string text = "left over";
    ASSERT_FALSE(util::ReadReadme(dir.File("README.TXT"), text));
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.begin() + static_cast<long>(c.read)));
  }
}

TEST(ReadmeFileTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  const testsupport::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "folder");
  struct Case {
    const char* what;
    std::string path;
    std::error_code expected;
  };
  std::vector<Case> cases = {
      {"missing", dir.File("missing"), std::make_error_code(std::errc::no_such_file_or_directory)},
      {"folder", dir.File("folder"), platform::Errc::UnsupportedFileType},
  };
#if !defined(_WIN32)
  // Nobody writes to it: an open that waited for a writer would never end.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  cases.push_back({"FIFO", dir.File("fifo"), platform::Errc::UnsupportedFileType});
  cases.push_back({"device", "/dev/null", platform::Errc::UnsupportedFileType});
  // A block device, which the volume's opening takes: where this account may make one.
  if (::mknod(dir.File("block").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) {
    cases.push_back({"block device", dir.File("block"), platform::Errc::UnsupportedFileType});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    const std::error_code error = util::ReadReadme(c.path, text);
#if defined(_WIN32)
    if (c.expected == std::errc::no_such_file_or_directory) {
      EXPECT_TRUE(error) << "a missing file is an error";  // in the OS's own words
      continue;
    }
#endif
    EXPECT_EQ(error, c.expected) << error.message();
  }
}

}  // namespace
