// The package metadata note an executable carries its version in (a `.note.package` section,
// shown by `readelf --notes` as FDO_PACKAGING_METADATA), and the one reader of its bytes, for the
// running program's mapped note and another file's alike.
//
// Promises: nothing is read past the bytes given; anything but a note of this owner and type
// whose JSON text has a "fileVersion" of exactly four numbers of 0..65535 answers nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "util/VersionNumbers.hpp"

namespace util {

inline constexpr std::uint32_t kPackageNoteType = 0xcafe1a7e;
inline constexpr char kPackageNoteOwner[] = "FDO";  // with its terminating zero, as stored

namespace detail {
// The version in the first package note of `notes` (a note segment's bytes, each entry padded to
// `alignment`, 4 or 8) that has one.
std::optional<VersionNumbers> VersionFromNoteBytes(std::span<const std::uint8_t> notes,
                                                   std::size_t alignment);
// The version in a package note's JSON text.
std::optional<VersionNumbers> VersionFromNoteJson(std::string_view desc);
// "1.0.0.11" to its numbers.
std::optional<VersionNumbers> ParseVersionText(std::string_view text);
}  // namespace detail

}  // namespace util
