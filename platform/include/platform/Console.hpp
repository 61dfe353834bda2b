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

// Makes a write to a closed pipe fail as a write (EPIPE), to be reported, instead of ending the
// program by signal, maybe after its work is done. Windows has no such signal: a write to a
// closed pipe fails there already.
void ReportClosedPipeAsWriteError() noexcept;

[[nodiscard]] std::error_code WriteStandard(StandardStream stream, std::string_view text) noexcept;

// Whether standard input is a terminal (Windows: a console) that a person can answer on.
bool InputIsTerminal() noexcept;

// What a person answers on, in the OS's own word: "terminal", or on Windows "console".
const char* TerminalWord() noexcept;

// Reads one line from standard input, without its line end (LF, or CR LF as Windows writes it;
// a CR just before the input's end goes too); `ended` is set when the input ended before a line
// end.
[[nodiscard]] std::error_code ReadInputLine(std::string& line, bool& ended) noexcept;

}  // namespace platform
