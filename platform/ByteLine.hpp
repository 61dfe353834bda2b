// A line of standard input read a byte at a time, so that nothing after it is taken from a pipe
// or a terminal that another reader may go on with: the one way both OSes cut a line.
#pragma once

#include <string>
#include <system_error>

namespace platform {

// Reads with `readByte(byte, got)` (an error, or `got` false at the input's end) up to and
// without the next LF, and a CR before it or before the input's end; `ended` says the input
// ended first.
template <typename ReadByte>
std::error_code ReadByteLine(ReadByte readByte, std::string& line, bool& ended) {
  for (;;) {
    char byte = 0;
    bool got = false;
    if (const std::error_code error = readByte(byte, got)) return error;
    if (!got) {
      ended = true;
      break;
    }
    if (byte == '\n') break;
    line += byte;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return {};
}

}  // namespace platform
