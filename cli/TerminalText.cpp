/*
 * Rewrites text so that control characters and malformed UTF-8 appear as backslash escapes. Both
 * public functions walk the string with PrintableLength, which measures one whole character or
 * returns 0, and hand a refused byte alone to Escape before going on with the next. ShowName adds
 * shell quoting around the pieces, while EscapeControls adds no quotes and keeps newlines.
 */
#include "TerminalText.hpp"

#include <cstddef>
#include <cstdio>

namespace cli {
namespace {

// The length of the printable character at `at` (an ASCII graphic or blank, or a whole UTF-8
// sequence of a character that is not a C1 control), or 0 when the byte there must be escaped.
std::size_t PrintableLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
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
    return 0;
  }
  // Refuses a sequence cut off by the end of the string before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  // For example, C2 9B decodes to (0x02 << 6) | 0x1B = 0x9B and is refused here.
  if (code >= 0x80 && code <= 0x9F) return 0;
  return length;
}

std::string Escape(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default: {
      // Holds the backslash, three octal digits and the terminator: 0x1B becomes \033. The fixed
      // width keeps a digit that follows from being read as part of the escape.
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned int>(byte));
      return octal;
    }
  }
}

}  // namespace

std::string ShowName(const std::string& name) {
  bool plain = true;
  for (std::size_t i = 0; i < name.size() && plain;) {
    const std::size_t length = PrintableLength(name, i);
    // A length of 0 also ends the loop, since i would no longer advance.
    plain = length > 0;
    i += length;
  }
  if (plain) return name;

  std::string shown;
  bool inPrintable = false;
  bool inEscapes = false;
  // Both quoting styles end with the same quote mark, and at most one is open at a time.
  const auto close = [&] {
    if (inPrintable || inEscapes) shown += '\'';
    inPrintable = inEscapes = false;
  };
  // The shell joins adjacent quoted pieces into one word: a, newline, b becomes 'a'$'\n''b'.
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t length = PrintableLength(name, i)) {
      if (!inPrintable) {
        close();
        shown += '\'';
        inPrintable = true;
      }
      if (name[i] == '\'') {
        shown += "'\\''";  // ends the quotes, an escaped quote, opens them again
      } else {
        shown.append(name, i, length);
      }
      i += length;
    } else {
      if (!inEscapes) {
        close();
        shown += "$'";
        inEscapes = true;
      }
      shown += Escape(static_cast<unsigned char>(name[i]));
      ++i;
    }
  }
  close();
  return shown;
}

std::string EscapeControls(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    // PrintableLength refuses a newline, so it is let through here first; tabs and carriage
    // returns are still escaped.
    if (text[i] == '\n') {
      shown += '\n';
      ++i;
    } else if (const std::size_t length = PrintableLength(text, i)) {
      shown.append(text, i, length);
      i += length;
    } else {
      shown += Escape(static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return shown;
}

}  // namespace cli
