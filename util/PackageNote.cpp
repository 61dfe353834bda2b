/*
 * Finds a version in the raw bytes of an ELF note segment. VersionFromNoteBytes walks the notes
 * and passes each matching description to VersionFromNoteJson, which hands its fileVersion string
 * to ParseVersionText. Text that either cannot use gives nullopt, and the walk goes on to the next
 * note.
 */
#include "util/PackageNote.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

namespace util::detail {
namespace {

std::size_t PaddedTo(std::size_t size, std::size_t alignment) {
  // Rounds up: 17 becomes 20 for an alignment of 4, and 24 for 8.
  return (size + alignment - 1) / alignment * alignment;
}

}  // namespace

std::optional<VersionNumbers> VersionFromNoteBytes(std::span<const std::uint8_t> notes,
                                                   std::size_t alignment) {
  // Each note: a 12-byte header, its name, then its description, which starts (as the next note
  // does) at a multiple of the alignment from the note's start.
  constexpr std::size_t kHeader = 3 * sizeof(std::uint32_t);
  while (notes.size() >= kHeader) {
    std::uint32_t header[3];
    std::memcpy(header, notes.data(), kHeader);
    const std::size_t nameSize = header[0];
    const std::size_t descSize = header[1];
    // Compared by subtraction, which the loop condition keeps from wrapping, so that a huge size
    // cannot overflow a sum.
    if (nameSize > notes.size() - kHeader) break;
    const std::size_t descOffset = PaddedTo(kHeader + nameSize, alignment);
    if (descOffset > notes.size() || descSize > notes.size() - descOffset) break;
    const auto name = notes.subspan(kHeader, nameSize);
    const auto desc = notes.subspan(descOffset, descSize);
    if (header[2] == kPackageNoteType && name.size() == sizeof(kPackageNoteOwner) &&
        std::memcmp(name.data(), kPackageNoteOwner, sizeof(kPackageNoteOwner)) == 0) {
      const std::string_view text(reinterpret_cast<const char*>(desc.data()), desc.size());
      if (auto version = VersionFromNoteJson(text)) return version;
    }
    const std::size_t next = PaddedTo(descOffset + descSize, alignment);
    // The last note may lack its padding, so next can lie past the end, where subspan must not
    // start.
    if (next >= notes.size()) break;
    notes = notes.subspan(next);
  }
  return std::nullopt;
}

std::optional<VersionNumbers> VersionFromNoteJson(std::string_view desc) {
  desc = desc.substr(0, desc.find('\0'));
  // Text that is not JSON gives a discarded value, which the object check below turns away.
  const nlohmann::json json = nlohmann::json::parse(desc, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto fileVersion = json.find("fileVersion");
  if (fileVersion == json.end() || !fileVersion->is_string()) return std::nullopt;
  return ParseVersionText(fileVersion->get_ref<const std::string&>());
}

std::optional<VersionNumbers> ParseVersionText(std::string_view text) {
  std::array<std::uint16_t, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // A dot must follow each part but the fourth: "1.0.0" fails at its third part, "1.0.0.11.2" at
    // its fourth.
    if ((dot == std::string_view::npos) != (i == numbers.size() - 1)) return std::nullopt;
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != part.npos) {
      return std::nullopt;
    }
    // Five digits at most always fit here, so from_chars cannot overflow; 65535 passes the check
    // below and 65536 does not.
    unsigned value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    if (value > 0xFFFF) return std::nullopt;
    numbers[i] = static_cast<std::uint16_t>(value);
    text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
  }
  return VersionNumbers{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace util::detail
