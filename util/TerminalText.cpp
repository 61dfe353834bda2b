#include "util/TerminalText.hpp"

#include <cstdio>

#include "TerminalCharacters.hpp"

namespace util {
namespace {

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
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned int>(byte));
      return octal;
    }
  }
}

// Each byte of a character that is not printable, as an escape.
std::string EscapedBytes(std::string_view bytes) {
  std::string escaped;
  for (const char byte : bytes) escaped += Escape(static_cast<unsigned char>(byte));
  return escaped;
}

// What a printable one-byte character asks of the quoting.
enum class Need {
  Nothing,        // safe anywhere: letters, digits, %+,-./:@]_ and the like
  QuotesIfAlone,  // { and }: special only as a whole word, and not safe in "..." either
  SingleQuotes,   // special to the shell, in "..." too: ! " $ & ( ) * ; < = > ? [ \ ^ ` |
  AnyQuotes,      // special to the shell, but not in "...": the blank, and # or ~ at the start
  Quote,          // the single quote itself
  NotInDouble,    // # or ~ after the start: harmless, but kept out of "..." as ls keeps them
};

Need NeedOf(char c, bool first) {
  switch (c) {
    case '\'':
      return Need::Quote;
    case ' ':
      return Need::AnyQuotes;
    case '#':
    case '~':
      return first ? Need::AnyQuotes : Need::NotInDouble;
    case '{':
    case '}':
      return Need::QuotesIfAlone;
    case '!':
    case '"':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|':
      return Need::SingleQuotes;
    default:
      return Need::Nothing;
  }
}

// A POSIX shell gives the characters above a meaning; the Windows shells do not, and a Windows
// path is full of backslashes: there a name is quoted only for what the console would not show.
#if defined(_WIN32)
constexpr bool kShellCharactersQuoted = false;
#else
constexpr bool kShellCharactersQuoted = true;
#endif

}  // namespace

std::string ShellQuoted(std::string_view name) {
  if (name.empty()) return "''";
  bool quoted = false;
  bool doubleQuotesServe = true;  // "..." holds every character as it is
  bool hasQuote = false;
  for (std::size_t i = 0; i < name.size();) {
    const detail::Character c = detail::CharacterAt(name, i);
    if (!c.printable) {
      quoted = true;
      doubleQuotesServe = false;
    } else if (kShellCharactersQuoted && c.length == 1) {
      switch (NeedOf(name[i], i == 0)) {
        case Need::Nothing:
          break;
        case Need::QuotesIfAlone:
          quoted = quoted || name.size() == 1;
          doubleQuotesServe = false;
          break;
        case Need::SingleQuotes:
          quoted = true;
          doubleQuotesServe = false;
          break;
        case Need::AnyQuotes:
          quoted = true;
          break;
        case Need::Quote:
          quoted = true;
          hasQuote = true;
          break;
        case Need::NotInDouble:
          doubleQuotesServe = false;
          break;
      }
    }
    i += c.length;
  }
  if (!quoted) return std::string(name);
  if (hasQuote && doubleQuotesServe) {
    return "\"" + std::string(name) + "\"";
  }

  std::string shown = "'";
  bool inEscapes = false;  // within $'...' rather than '...'
  for (std::size_t i = 0; i < name.size();) {
    const detail::Character c = detail::CharacterAt(name, i);
    if (!c.printable) {
      if (!inEscapes) shown += "'$'";
      inEscapes = true;
      shown += EscapedBytes(name.substr(i, c.length));
    } else if (name[i] == '\'') {
      shown += "'\\''";  // ends the quotes, an escaped quote, opens '...' again
      inEscapes = false;
    } else {
      if (inEscapes) shown += "''";  // ends $'...', opens '...' again
      inEscapes = false;
      shown.append(name, i, c.length);
    }
    i += c.length;
  }
  shown += '\'';
  return shown;
}

std::string QuotedWithin(std::string_view name, std::string_view open, std::string_view close) {
  std::string shown = ShellQuoted(name);
  if (shown != name) return shown;
  return std::string(open) + shown + std::string(close);
}

std::string EscapedText(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const detail::Character c = detail::CharacterAt(text, i);
    if (c.printable) {
      shown.append(text, i, c.length);
    } else {
      shown += EscapedBytes(text.substr(i, c.length));
    }
    i += c.length;
  }
  return shown;
}

}  // namespace util
