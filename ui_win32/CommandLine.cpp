#include "CommandLine.hpp"

#include "platform/WindowsApi.hpp"

#include "ReportBox.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/Owners.hpp"
#include "util/OwnVersion.hpp"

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

std::string VersionText() {
  const std::optional<util::VersionNumbers> version = util::OwnVersionNumbers();
  if (!version) return "veilbox-keydata-swapper (version unknown)";
  return "veilbox-keydata-swapper " + std::to_string(version->major) + "." +
         std::to_string(version->minor) + "." + std::to_string(version->release) + "." +
         std::to_string(version->build);
}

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
      ShowMessage(nullptr, VersionText());
      return 0;
    case Kind::UnknownArgument:
      ShowMessage(nullptr, "Unknown argument: " + request.argument + "\r\n\r\n" + kHelp);
      return 2;
  }
  return 0;
}

}  // namespace ui_win32
