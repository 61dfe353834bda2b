// Text that reaches a terminal, from the command-line tool and from the window's start-up alike:
// no byte of a name, an argument or a reason that comes from outside acts on the terminal as a
// control, and a name reads back as the shell would take it.
//
// A character is shown as it is when the locale the environment names for character types
// (LC_ALL, LC_CTYPE, LANG; the C locale when none is set or installed) says it is printable; on
// Windows, where a console shows UTF-8 text as typed, when it is UTF-8 and not a control. The
// locale is looked up for this alone: the rest of the program does not change with it. A
// bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) is never
// shown as it is: it would make the terminal show a name, and the text after it, in another order.
#pragma once

#include <string>
#include <string_view>

namespace util {

// `name` as `ls --quoting-style=shell-escape` shows it: as it is when nothing in it needs
// quoting; in "..." when only a single quote and characters safe there do; otherwise in '...',
// with a ' written '\'' and every character that is not printable written byte by byte as
// $'\n', $'\033', $'\302\233' and the like. Pasted into a shell, the result names the same file.
// (For a name with both a quote and such a character, ls 9.1 adds or drops characters at the
// start, which no longer names the file; this follows its rules, not that slip.)
// On Windows, whose shells give none of these characters a meaning, only a name with a
// character that is not printable is quoted.
std::string ShellQuoted(std::string_view name);

// A name in a message that puts it between quotation marks of its own (`open`, `close`), as
// "Volume file \"NAME\" does not exist" does: within those marks when ShellQuoted leaves it as it
// is; otherwise in ShellQuoted's quoting alone, which marks where the name begins and ends
// already. A name is never quoted twice: "'a b'" would read as a name with quotes in it.
std::string QuotedWithin(std::string_view name, std::string_view open, std::string_view close);

// Text not made by this program, such as a parser's message that quotes an argument or an OS's
// reason: every character that is not printable, the line feed among them, becomes a visible
// escape such as \n or \033, so the text stays on the one line it was given.
std::string EscapedText(std::string_view text);

}  // namespace util
