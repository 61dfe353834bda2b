// A console takes and gives UTF-16 (WriteConsoleW, ReadConsoleW), whatever its code page, so
// every name shows as typed; a pipe or a file gets the UTF-8 bytes, with the CR LF line ends of
// Windows text files.
#include "platform/WindowsApi.hpp"

#include <algorithm>

#include "ByteLine.hpp"
#include "Win32_windows.hpp"
#include "platform/Console.hpp"
#include "platform/Errors.hpp"
#include "platform/Utf16.hpp"

namespace platform {
namespace {

// A handle the process was given, or none (a window program has no standard streams).
std::error_code Standard(DWORD which, HANDLE& handle) {
  handle = ::GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
  if (handle == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  return {};
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Older consoles take at most 64 KiB in one call.
constexpr std::size_t kConsoleChunk = 8192;

std::error_code WriteConsoleText(HANDLE console, std::string_view text) {
  const std::wstring wide = ToUtf16Lossy(std::string(text));
  std::size_t done = 0;
  while (done < wide.size()) {
    std::size_t chunk = std::min(kConsoleChunk, wide.size() - done);
    // A surrogate pair is written in one call, so that it shows as one character.
    if (done + chunk < wide.size() && IS_HIGH_SURROGATE(wide[done + chunk - 1])) --chunk;
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(chunk), &written,
                         nullptr)) {
      return win32::LastError();
    }
    if (written == 0) return Errc::IncompleteTransfer;
    done += written;
  }
  return {};
}

std::string WithWindowsLineEnds(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bytes += '\r';
    bytes += text[i];
  }
  return bytes;
}

std::error_code WriteBytes(HANDLE handle, std::string_view text) {
  const std::string bytes = WithWindowsLineEnds(text);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) {
      return win32::LastError();
    }
    if (written == 0) return Errc::IncompleteTransfer;
    done += written;
  }
  return {};
}

// Ctrl+Z typed at the start of a line ends a console's input, as the C runtime reads it.
constexpr wchar_t kEndOfInput = L'\x1a';

std::error_code ReadConsoleLine(HANDLE console, std::string& line, bool& ended) {
  std::wstring wide;
  wchar_t buffer[256];
  for (;;) {
    DWORD read = 0;
    if (!::ReadConsoleW(console, buffer, static_cast<DWORD>(std::size(buffer)), &read, nullptr)) {
      return win32::LastError();
    }
    if (read == 0) {
      ended = true;
      break;
    }
    wide.append(buffer, read);
    if (wide.back() == L'\n') break;
  }
  if (const std::size_t end = wide.find(kEndOfInput); end != std::wstring::npos) {
    wide.resize(end);
    ended = true;
  }
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
  line = ToUtf8(wide);
  return {};
}

// A pipe or a file: its bytes as they are, the line cut as on every OS.
std::error_code ReadBytesLine(HANDLE input, std::string& line, bool& ended) {
  return ReadByteLine(
      [&](char& byte, bool& got) -> std::error_code {
        DWORD read = 0;
        if (!::ReadFile(input, &byte, 1, &read, nullptr)) {
          const DWORD error = ::GetLastError();
          if (error != ERROR_BROKEN_PIPE) return win32::FromWin32(error);
          read = 0;  // the writing end was closed: the input ended
        }
        got = read == 1;
        return {};
      },
      line, ended);
}

}  // namespace

// Nothing to do here: files are opened as handles (CreateFileW), which never become a standard
// stream, since those are only what GetStdHandle returns and only SetStdHandle changes them.
// A stream the program was started without is a null handle, and a write to it fails with
// bad_file_descriptor rather than reaching any file. No C runtime descriptor is used.
bool OpenMissingStandardStreams() noexcept { return true; }

// Nothing to do either: Windows has no SIGPIPE.
void ReportClosedPipeAsWriteError() noexcept {}

std::error_code WriteStandard(StandardStream stream, std::string_view text) noexcept {
  HANDLE handle = nullptr;
  const DWORD which = stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  if (const std::error_code error = Standard(which, handle)) return error;
  return IsConsole(handle) ? WriteConsoleText(handle, text) : WriteBytes(handle, text);
}

bool InputIsTerminal() noexcept {
  HANDLE handle = nullptr;
  return !Standard(STD_INPUT_HANDLE, handle) && IsConsole(handle);
}

const char* TerminalWord() noexcept { return "console"; }

std::error_code ReadInputLine(std::string& line, bool& ended) noexcept {
  line.clear();
  ended = false;
  HANDLE handle = nullptr;
  if (const std::error_code error = Standard(STD_INPUT_HANDLE, handle)) return error;
  return IsConsole(handle) ? ReadConsoleLine(handle, line, ended)
                           : ReadBytesLine(handle, line, ended);
}

}  // namespace platform
