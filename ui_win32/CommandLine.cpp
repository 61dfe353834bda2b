#include "CommandLine.hpp"

#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <shellapi.h>

#include "ReportBox.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/Owners.hpp"
#include "util/IsolatedPath.hpp"
#include "util/OwnVersion.hpp"
#include "util/ProgramNames.hpp"
#include "util/VersionText.hpp"

namespace ui_win32 {
namespace {

// As the command-line tool ends after a usage error.
constexpr int kUsageError = 2;

// Its lines broken here, each short enough for any message box: a box wraps a longer line
// itself, and wine's cuts the last word of a line it has wrapped.
constexpr char kHelp[] = "Usage:\r\n" VEILBOX_WINDOW_PROGRAM
                         " [OPTION] [VOLUME]\r\n"
                         "\r\n"
                         "Opens the window that rewrites the two key\r\n"
                         "blocks of a Veilbox volume file in place: it\r\n"
                         "swaps them, or overwrites the second with\r\n"
                         "pseudorandom data or with data from a file.\r\n"
                         "VOLUME, when given, is put in the window's\r\n"
                         "volume box; nothing is done to it until you\r\n"
                         "press Modify. In the window, F1 shows\r\n"
                         "README.TXT.\r\n"
                         "\r\n"
                         "Options:\r\n"
                         "/? or --help: show this help and exit\r\n"
                         "--version: show the program's version and\r\n"
                         "    exit\r\n"
                         "--: what follows is the volume, even if it\r\n"
                         "    begins with - or /\r\n"
                         "\r\n" VEILBOX_CLI_PROGRAM
                         ".exe does the same in a\r\n"
                         "console.";

// A relative path made full, so that the box says where Browse and Modify will look; as given
// where it cannot be.
std::wstring FullPath(const std::wstring& path) {
  // Called without a buffer, this returns the room needed with the terminating null; the second
  // call returns the length without it. For C:\a.bxf that is 9, then 8, and the string is cut to
  // 8.
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // A result no smaller than the buffer means the path did not fit, as when the current folder
  // changed between the calls.
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return full;
}

}  // namespace

StartRequest ReadCommandLine(const wchar_t* commandLine) {
  using Kind = StartRequest::Kind;
  int count = 0;
  const ArgumentList arguments(::CommandLineToArgvW(commandLine, &count));
  StartRequest request;
  bool optionsEnded = false;
  bool volumeGiven = false;
  // Starts at 1 to pass over the program's name. If the split failed, the loop is skipped and the
  // default request opens the window with an empty box.
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring argument = arguments.Get()[i];
    // After a first --, a second one is no option and is itself taken as the volume.
    const bool isOption =
        !optionsEnded && (argument.starts_with(L"-") || argument.starts_with(L"/"));
    if (isOption && (argument == L"/?" || argument == L"--help")) {
      request.kind = Kind::ShowHelp;
    } else if (isOption && argument == L"--version") {
      // Help wins over version in either order: this changes only a request still at OpenWindow,
      // while help replaces what is there.
      if (request.kind == Kind::OpenWindow) request.kind = Kind::ShowVersion;
    } else if (isOption && argument == L"--") {
      optionsEnded = true;
    } else if (isOption || volumeGiven || argument.empty()) {
      // A second volume too: the box holds one, and guessing which was meant could be wrong.
      return {Kind::UnknownArgument, {}, platform::ToUtf8(argument)};
    } else {
      request.volumePath = FullPath(argument);
      volumeGiven = true;
    }
  }
  return request;
}

int ShowInstead(const StartRequest& request) {
  using Kind = StartRequest::Kind;
  switch (request.kind) {
    case Kind::OpenWindow:
      return 0;
    case Kind::ShowHelp:
      ShowMessage(nullptr, kHelp, BoxKind::Information);
      return 0;
    case Kind::ShowVersion:
      ShowMessage(nullptr, util::VersionText(util::kWindowProgram, util::OwnVersionNumbers()),
                  BoxKind::Information);
      return 0;
    case Kind::UnknownArgument:
      ShowMessage(nullptr,
                  "Unknown argument: " + util::IsolatedPath(request.argument) + "\r\n\r\n" + kHelp,
                  BoxKind::Failure);
      return kUsageError;
  }
  return 0;
}

}  // namespace ui_win32
