#include "BidiControls.hpp"
#include "TerminalCharacters.hpp"

namespace util::detail {

// UTF-8, which the console shows as typed: every whole character but the C0 and C1 controls,
// DEL and the bidirectional controls (which would reorder the text around them) is printable; a
// byte of a malformed sequence (overlong, a surrogate, past U+10FFFF, cut short) stands alone and
// is not.
Character CharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, lead >= 0x20 && lead < 0x7F};
  std::size_t length = 0;
  unsigned int code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return {};
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {length, code > 0x9F && !IsBidiControl(code)};  // U+0080 to U+009F: the C1 controls
}

}  // namespace util::detail
