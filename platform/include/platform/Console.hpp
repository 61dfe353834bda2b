// The standard streams of a command-line program, and the terminal a person answers on.
//
// Promises: text is UTF-8 on every OS; on Windows a console is written and read as UTF-16, so
// every name shows as typed, while a pipe or a file gets the UTF-8 bytes. A write moves the whole
// text or reports why not; errors are values.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

enum class StandardStream { Output, Error };

// Makes sure standard input, output and error are open, on the null device where they are not,
// so that no file the program opens later can take their place and receive what it writes to
// them. Call it first thing in main, before anything opens a file. False when a missing one
// could not be opened: the program must then end without opening anything.
[[nodiscard]] bool OpenMissingStandardStreams() noexcept;

[[nodiscard]] std::error_code WriteStandard(StandardStream stream, std::string_view text) noexcept;

// Whether standard input is a terminal (Windows: a console) that a person can answer on.
bool InputIsTerminal() noexcept;

// Reads one line from standard input, without its line end; `ended` is set when the input ended
// before a line end.
[[nodiscard]] std::error_code ReadInputLine(std::string& line, bool& ended) noexcept;

}  // namespace platform
