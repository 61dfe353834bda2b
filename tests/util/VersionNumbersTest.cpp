#include "util/FileVersionNumbers.hpp"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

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

// The link in /proc names the running executable; read_symlink throws if it cannot be read.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(VersionNumbersTest, ReadsTheVersionBlockOfAnExecutable) {
  // The version this test program is built with. The same number is repeated in later tests, so a
  // version change must reach them all.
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
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
  // reader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const Bytes self = testsupport::ReadAll(SelfPath());
  const std::string cut = dir.File("cut");
  testsupport::WriteAll(cut, testsupport::Slice(self, 0, self.size() * 2 / 3));
  const std::string headerOnly = dir.File("header-only");
  // 64 bytes are exactly a 64-bit ELF header, so the tables it points to lie wholly beyond the end
  // of the file.
  testsupport::WriteAll(headerOnly, testsupport::Slice(self, 0, 64));

  // Counted before the refusals and again after them: each path has to close whatever it opened,
  // even when it answers nothing.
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
  // Byte 4 is the file's class. The offsets patched below fit only the 64-bit header layout.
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
  // Writes the least significant byte first: a size of 26 becomes 1A 00 00 00.
  const auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // Padding counts from the start of the note, not of the text: the 12-byte header and a 4-byte
  // name make 16, and a 26-byte description ends at 42, padded to 44 for alignment 4 or 48 for
  // alignment 8. The sizes in the header stay unpadded.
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

  // The explicit length keeps the closing zero, which a note's name size includes.
  const std::string fdo("FDO\0", 4);
  const std::string ours = std::string(R"({"fileVersion":"2.3.4.5"})") + '\0';
  for (const std::size_t alignment : {std::size_t{4}, std::size_t{8}}) {
    Bytes two = Note(1, std::string("GNU\0", 4), "abcd", alignment);  // a note of another kind
    const Bytes package = Note(util::kPackageNoteType, fdo, ours, alignment);
    two.insert(two.end(), package.begin(), package.end());
    EXPECT_EQ(util::detail::VersionFromNoteBytes(two, alignment), (VersionNumbers{2, 3, 4, 5}));
    // Cut anywhere before the end of its text, the note is not read past its end.
    const std::size_t padding = (alignment - ours.size() % alignment) % alignment;
    // At alignment 8 the notes take 24 + 48 = 72 bytes, the last 6 being padding, so cuts 0 to 65
    // are tried. A cut within the padding would leave the text whole.
    for (std::size_t cut = 0; cut < two.size() - padding; ++cut) {
      const Bytes shortened(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(util::detail::VersionFromNoteBytes(shortened, alignment), std::nullopt) << cut;
    }
  }
  // Valid text is not enough: a note with another owner name, or below with another type, is
  // refused.
  EXPECT_EQ(util::detail::VersionFromNoteBytes(Note(util::kPackageNoteType, "FD", ours, 4), 4),
            std::nullopt);
  EXPECT_EQ(util::detail::VersionFromNoteBytes(Note(7, fdo, ours, 4), 4), std::nullopt);
}

TEST(VersionNumbersTest, VersionTextHasExactlyFourNumbersOfSixteenBits) {
  EXPECT_EQ(util::detail::ParseVersionText("1.0.0.11"), (VersionNumbers{1, 0, 0, 11}));
  EXPECT_EQ(util::detail::ParseVersionText("0.0.0.0"), (VersionNumbers{0, 0, 0, 0}));
  // 65536 is one past the sixteen-bit limit. 0011111 equals 11111, which would fit, yet it is
  // refused for how it is written.
  for (const char* text : {"", "1.0.0", "1.0.0.11.5", "1.0.0.65536", "a.b.c.d", "1..0.11", "1.0.0.",
                           " 1.0.0.11", "1.0.0.11 ", "-1.0.0.11", "+1.0.0.11", "1.0.0.0011111"}) {
    EXPECT_EQ(util::detail::ParseVersionText(text), std::nullopt) << '"' << text << '"';
  }
}

// A 64-bit ELF image of this machine's byte order: the header, one program header for a note
// segment, and the segment, which carries version 2.3.4.5.
struct SmallElf {
  // Zero-initialised, so the image starts with no section table and its note can be found only
  // through the segment.
  Elf64_Ehdr header{};
  Elf64_Phdr segment{};
  Bytes notes;

  SmallElf() {
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    notes = Note(util::kPackageNoteType, std::string("FDO\0", 4),
                 std::string(R"({"fileVersion":"2.3.4.5"})") + '\0', 4);
    segment.p_type = PT_NOTE;
    // The notes follow both headers, at 64 + 56 = 120; Image has to lay the parts out in this same
    // order.
    segment.p_offset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
    segment.p_filesz = notes.size();
    segment.p_align = 4;
  }

  // Copies the fields as they stand, so a field must be altered before this call.
  Bytes Image() const {
    Bytes image(sizeof header + sizeof segment);
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, &segment, sizeof segment);
    image.insert(image.end(), notes.begin(), notes.end());
    return image;
  }
};

// An offset near 2^64 whose sum with the length wraps to a small number inside the image must
// not pass for one inside it: the image gives no version, and nothing outside it is asked for.
TEST(VersionNumbersTest, OffsetsThatWrapPastTwoToTheSixtyFourAreOutside) {
  // The untouched image has to be readable first, or the refusals below would prove nothing about
  // the wrapped offsets.
  ASSERT_EQ(util::detail::VersionFromElfImage(SmallElf().Image()), (VersionNumbers{2, 3, 4, 5}));

  // Each sum wraps to a place inside the 164-byte image: 56 bytes of program header end at 40, 44
  // bytes of notes at 28, and 64 bytes of section header at 48.
  constexpr std::uint64_t kNearTop = ~std::uint64_t{0} - 15;  // 2^64 - 16
  const struct {
    const char* field;
    void (*wrap)(SmallElf&);
  } cases[] = {
      {"e_phoff", [](SmallElf& elf) { elf.header.e_phoff = kNearTop; }},
      {"p_offset", [](SmallElf& elf) { elf.segment.p_offset = kNearTop; }},
      {"e_shoff",
       [](SmallElf& elf) {
         elf.header.e_shoff = kNearTop;
         // With a count of zero there would be no table to look for. The segment is still good
         // here, so a bad section table refuses the whole image.
         elf.header.e_shnum = 1;
         elf.header.e_shentsize = sizeof(Elf64_Shdr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    SmallElf elf;
    c.wrap(elf);
    const Bytes image = elf.Image();
    std::vector<std::pair<std::uint64_t, std::size_t>> outside;
    const auto read = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
      // Compared by subtraction, since offset plus size could itself wrap; the first test keeps
      // the subtraction from going below zero.
      if (offset > image.size() || bytes.size() > image.size() - offset) {
        outside.emplace_back(offset, bytes.size());
        return false;
      }
      std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
      return true;
    };
    // The recording reader shows which ranges were asked for, which an empty answer alone would
    // not reveal.
    EXPECT_EQ(util::VersionFromElf(read, image.size()), std::nullopt);
    EXPECT_TRUE(outside.empty()) << "asked for " << outside.size() << " reads outside, the first "
                                 << (outside.empty() ? 0 : outside.front().first);
    EXPECT_EQ(util::detail::VersionFromElfImage(image), std::nullopt);
  }
}

}  // namespace
