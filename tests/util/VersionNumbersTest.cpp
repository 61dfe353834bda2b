#include "util/VersionNumbers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"
#include "util/ElfNotes.hpp"
#include "util/OwnVersion.hpp"
#include "util/PackageNote.hpp"

namespace {

using testsupport::Bytes;
using util::GetFileVersionNumbers;
using util::VersionNumbers;

std::string Fixture(const std::string& name) { return std::string(NOTE_FIXTURE_DIR) + "/" + name; }

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(VersionNumbersTest, ReadsTheVersionBlockOfAnExecutable) {
  const VersionNumbers expected{1, 0, 0, 11};
  EXPECT_EQ(GetFileVersionNumbers(SelfPath()), expected);
  EXPECT_EQ(GetFileVersionNumbers(""), expected);  // the running program
  EXPECT_EQ(GetFileVersionNumbers(Fixture("note_largest")), (VersionNumbers{65535, 0, 65535, 7}));
  // A distribution's note may come first; ours is the one with a fileVersion.
  EXPECT_EQ(GetFileVersionNumbers(Fixture("note_second_of_two")), (VersionNumbers{2, 3, 4, 5}));
}

TEST(VersionNumbersTest, AnswersNothingForFilesWithoutAValidVersionNote) {
  for (const char* name :
       {"note_none", "note_without_file_version", "note_bad_json", "note_three_numbers",
        "note_five_numbers", "note_out_of_range", "note_letters", "note_number_not_text"}) {
    EXPECT_EQ(GetFileVersionNumbers(Fixture(name)), std::nullopt) << name;
  }
}

TEST(VersionNumbersTest, AnswersNothingForFilesThatAreNotExecutables) {
  testsupport::TempDir dir;
  const std::string text = dir.File("text");
  testsupport::WriteAll(text, Bytes{'h', 'e', 'l', 'l', 'o'});
  const std::string empty = dir.File("empty");
  testsupport::WriteAll(empty, Bytes{});
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const Bytes self = testsupport::ReadAll(SelfPath());
  const std::string cut = dir.File("cut");
  testsupport::WriteAll(cut, testsupport::Slice(self, 0, self.size() * 2 / 3));
  const std::string headerOnly = dir.File("header-only");
  testsupport::WriteAll(headerOnly, testsupport::Slice(self, 0, 64));

  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  for (const std::string& path : {text, empty, fifo, cut, headerOnly, dir.File("missing"),
                                  dir.Path().string(), std::string("/dev/null")}) {
    EXPECT_EQ(GetFileVersionNumbers(path), std::nullopt) << path;
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

// With the section table stripped from the header, the note segment still carries the version.
TEST(VersionNumbersTest, FindsTheNoteThroughSegmentsWhenSectionHeadersAreGone) {
  Bytes image = testsupport::ReadAll(SelfPath());
  ASSERT_GE(image.size(), 64u);
  ASSERT_EQ(image[4], 2) << "expects a 64-bit ELF file";
  std::fill(image.begin() + 0x28, image.begin() + 0x30, 0);  // e_shoff
  std::fill(image.begin() + 0x3C, image.begin() + 0x40, 0);  // e_shnum, e_shstrndx
  EXPECT_EQ(util::detail::VersionFromElfImage(image), (VersionNumbers{1, 0, 0, 11}));

  testsupport::TempDir dir;
  testsupport::WriteAll(dir.File("stripped"), image);
  EXPECT_EQ(GetFileVersionNumbers(dir.File("stripped")), (VersionNumbers{1, 0, 0, 11}));
}

// A note segment as the loader maps it: entries of a header, a name and a description, each
// padded to the segment's alignment.
Bytes Note(std::uint32_t type, const std::string& name, const std::string& desc,
           std::size_t alignment) {
  Bytes bytes;
  const auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto putPadded = [&](const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % alignment != 0) bytes.push_back(0);
  };
  put32(static_cast<std::uint32_t>(name.size()));
  put32(static_cast<std::uint32_t>(desc.size()));
  put32(type);
  putPadded(name);
  putPadded(desc);
  return bytes;
}

TEST(VersionNumbersTest, OwnVersionComesFromTheMappedNote) {
  EXPECT_EQ(util::OwnVersionNumbers(), (VersionNumbers{1, 0, 0, 11}));

  const std::string fdo("FDO\0", 4);
  const std::string ours = std::string(R"({"fileVersion":"2.3.4.5"})") + '\0';
  for (const std::size_t alignment : {std::size_t{4}, std::size_t{8}}) {
    Bytes two = Note(1, std::string("GNU\0", 4), "abcd", alignment);  // a note of another kind
    const Bytes package = Note(util::kPackageNoteType, fdo, ours, alignment);
    two.insert(two.end(), package.begin(), package.end());
    EXPECT_EQ(util::detail::VersionFromNoteBytes(two, alignment), (VersionNumbers{2, 3, 4, 5}));
    // Cut anywhere before the end of its text, the note is not read past its end.
    const std::size_t padding = (alignment - ours.size() % alignment) % alignment;
    for (std::size_t cut = 0; cut < two.size() - padding; ++cut) {
      const Bytes shortened(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(util::detail::VersionFromNoteBytes(shortened, alignment), std::nullopt) << cut;
    }
  }
  EXPECT_EQ(util::detail::VersionFromNoteBytes(Note(util::kPackageNoteType, "FD", ours, 4), 4),
            std::nullopt);
  EXPECT_EQ(util::detail::VersionFromNoteBytes(Note(7, fdo, ours, 4), 4), std::nullopt);
}

TEST(VersionNumbersTest, VersionTextHasExactlyFourNumbersOfSixteenBits) {
  EXPECT_EQ(util::detail::ParseVersionText("1.0.0.11"), (VersionNumbers{1, 0, 0, 11}));
  EXPECT_EQ(util::detail::ParseVersionText("0.0.0.0"), (VersionNumbers{0, 0, 0, 0}));
  for (const char* text : {"", "1.0.0", "1.0.0.11.5", "1.0.0.65536", "a.b.c.d", "1..0.11", "1.0.0.",
                           " 1.0.0.11", "1.0.0.11 ", "-1.0.0.11", "+1.0.0.11", "1.0.0.0011111"}) {
    EXPECT_EQ(util::detail::ParseVersionText(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
