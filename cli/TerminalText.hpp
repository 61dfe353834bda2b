// Text that reaches a terminal: no byte of a file name may act on the terminal as a control.
#pragma once

#include <string>

namespace cli {

// `name` as it is when every character in it is printable; otherwise quoted the way
// `ls --quoting-style=shell-escape` quotes it: printable runs in '...', every control character,
// DEL, C1 control and byte that is not UTF-8 as $'\n', $'\033' and so on. The result pasted into
// a shell names the same file.
std::string ShowName(const std::string& name);

// Text not made by this program (a parser's message quoting an argument): each unprintable byte
// but the line feed becomes a visible escape such as \033.
std::string EscapeControls(const std::string& text);

}  // namespace cli
