// The characters of a text as the terminal's locale reads them; chosen by the build for the OS.
#pragma once

#include <cstddef>
#include <string_view>

namespace util::detail {

struct Character {
  std::size_t length = 1;  // in bytes, at least 1: a byte that is no character stands alone
  bool printable = false;
};

// The character that starts at byte `at` of `text` (at < text.size()).
Character CharacterAt(std::string_view text, std::size_t at);

}  // namespace util::detail
