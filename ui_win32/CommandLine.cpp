#include "CommandLine.hpp"

#include <windows.h>

#include "ReportBox.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/Owners.hpp"
#include "util/OwnVersion.hpp"
#include "util/VersionText.hpp"

namespace ui_win32 {
namespace {

constexpr char kHelp[] =
    "Usage: veilbox-keydata-swapper [OPTION]\r\n"
    "\r\n"
    "Opens the window that rewrites the two key blocks of a Veilbox volume file in place: it "
    "swaps them, or overwrites the second with pseudorandom data or with data from a file. In "
    "the window, F1 shows README.TXT.\r\n"
    "\r\n"
    "Options:\r\n"
    "/? or --help: show this help and exit\r\n"
    "--version: show the program's version and exit\r\n"
    "\r\n"
    "veilbox-keydata.exe does the same in a console.";

}  // namespace

StartRequest ReadCommandLine(const wchar_t* commandLine) {
  using Kind = StartRequest::Kind;
  int count = 0;
  const ArgumentList arguments(::CommandLineToArgvW(commandLine, &count));
  StartRequest request;
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring argument = arguments.Get()[i];
    if (argument == L"/?" || argument == L"--help") {
      request.kind = Kind::ShowHelp;
    } else if (argument == L"--version") {
      if (request.kind == Kind::OpenWindow) request.kind = Kind::ShowVersion;
    } else {
      return {Kind::UnknownArgument, platform::ToUtf8(argument)};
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
      ShowMessage(nullptr, kHelp);
      return 0;
    case Kind::ShowVersion:
      ShowMessage(nullptr, util::VersionText("veilbox-keydata-swapper", util::OwnVersionNumbers()));
      return 0;
    case Kind::UnknownArgument:
      ShowMessage(nullptr, "Unknown argument: " + request.argument + "\r\n\r\n" + kHelp);
      return 2;
  }
  return 0;
}

}  // namespace ui_win32
