// The package note of an ELF file that is not the running program: its note segments, found
// through the program headers, read and handed to the one package note reader.
//
// Promises: reads only the ELF header, the program header table and note segments of at most
// 1 MiB each, all within `size`, and only through `read`; a file cut short (its section table or
// a segment past the end), of another byte order, or otherwise malformed answers nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "util/VersionNumbers.hpp"

namespace util {

// Fills `bytes` from `offset` of the file; false when it cannot.
using ReadFileAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>;

std::optional<VersionNumbers> VersionFromElf(const ReadFileAt& read, std::uint64_t size);

namespace detail {
// The same, on an ELF image in memory.
std::optional<VersionNumbers> VersionFromElfImage(std::span<const std::uint8_t> image);
}  // namespace detail

}  // namespace util
