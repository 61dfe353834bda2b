#include "util/ElfNotes.hpp"

#include <elf.h>

#include <bit>
#include <cstring>
#include <vector>

#include "util/PackageNote.hpp"

namespace util {
namespace {

// Real note segments are a few hundred bytes; anything far larger is not worth reading.
constexpr std::uint64_t kMaxNoteBytes = 1 << 20;
constexpr unsigned char kNativeByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

template <typename Struct>
bool ReadStruct(const ReadFileAt& read, std::uint64_t offset, Struct& result) {
  return read(offset, {reinterpret_cast<std::uint8_t*>(&result), sizeof(result)});
}

template <typename Header, typename Segment>
std::optional<VersionNumbers> FromNoteSegments(const ReadFileAt& read, std::uint64_t size) {
  Header header;
  if (!FitsIn(0, sizeof(header), size) || !ReadStruct(read, 0, header)) return std::nullopt;
  if (header.e_phentsize != sizeof(Segment)) return std::nullopt;
  // The section table comes last in the file: missing, the file was cut short.
  if (header.e_shoff != 0 &&
      !FitsIn(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, size)) {
    return std::nullopt;
  }
  if (!FitsIn(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Segment), size)) {
    return std::nullopt;
  }
  std::vector<Segment> segments(header.e_phnum);
  if (!read(header.e_phoff, {reinterpret_cast<std::uint8_t*>(segments.data()),
                             segments.size() * sizeof(Segment)})) {
    return std::nullopt;
  }
  for (const Segment& segment : segments) {
    if (!FitsIn(segment.p_offset, segment.p_filesz, size)) return std::nullopt;
  }
  for (const Segment& segment : segments) {
    if (segment.p_type != PT_NOTE || segment.p_filesz > kMaxNoteBytes) continue;
    std::vector<std::uint8_t> notes(static_cast<std::size_t>(segment.p_filesz));
    if (!read(segment.p_offset, notes)) return std::nullopt;
    if (auto version = detail::VersionFromNoteBytes(notes, segment.p_align == 8 ? 8 : 4)) {
      return version;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionNumbers> VersionFromElf(const ReadFileAt& read, std::uint64_t size) {
  unsigned char ident[EI_NIDENT];
  if (!FitsIn(0, sizeof(ident), size) || !read(0, {ident, sizeof(ident)})) return std::nullopt;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != kNativeByteOrder ||
      ident[EI_VERSION] != EV_CURRENT) {
    return std::nullopt;
  }
  switch (ident[EI_CLASS]) {
    case ELFCLASS64:
      return FromNoteSegments<Elf64_Ehdr, Elf64_Phdr>(read, size);
    case ELFCLASS32:
      return FromNoteSegments<Elf32_Ehdr, Elf32_Phdr>(read, size);
    default:
      return std::nullopt;
  }
}

namespace detail {

std::optional<VersionNumbers> VersionFromElfImage(std::span<const std::uint8_t> image) {
  const auto read = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (!FitsIn(offset, bytes.size(), image.size())) return false;
    // An empty read (a header that lists no segments, a note segment of no bytes) copies
    // nothing: memcpy must not be handed the null pointer of an empty buffer.
    if (!bytes.empty()) std::memcpy(bytes.data(), image.data() + offset, bytes.size());
    return true;
  };
  return VersionFromElf(read, image.size());
}

}  // namespace detail

}  // namespace util
