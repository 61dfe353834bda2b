// The running program's own version numbers, read from its package note as the loader mapped it,
// without opening a file or loading an ELF library: what a command-line tool's start-up can
// afford.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "util/VersionNumbers.hpp"

namespace util {

std::optional<VersionNumbers> OwnVersionNumbers();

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
