#include <ctype.h>
#include <locale.h>
#include <wctype.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "BidiControls.hpp"
#include "TerminalCharacters.hpp"

namespace util::detail {
namespace {

// The character types of the locale the environment names, looked up once and used only here:
// setlocale would change the program's other behaviour too (its numbers, its messages).
locale_t TerminalLocale() {
  static const locale_t locale = [] {
    locale_t found = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    return found != static_cast<locale_t>(nullptr)
               ? found
               : ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

}  // namespace

Character CharacterAt(std::string_view text, std::size_t at) {
  const locale_t locale = TerminalLocale();
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {1, isprint_l(byte, locale) != 0};  // starts no multibyte character
  const locale_t previous = ::uselocale(locale);
  Character character;
  if (MB_CUR_MAX == 1) {
    character.printable = isprint_l(byte, locale) != 0;
  } else {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    if (length != static_cast<std::size_t>(-1) && length != static_cast<std::size_t>(-2)) {
      // glibc's wide characters are code points in every locale. A bidirectional control is
      // printable to the locale, but would reorder what the terminal shows around it.
      character = {length, iswprint_l(static_cast<wint_t>(wide), locale) != 0 &&
                               !IsBidiControl(static_cast<char32_t>(wide))};
    }
  }
  ::uselocale(previous);
  return character;
}

}  // namespace util::detail
