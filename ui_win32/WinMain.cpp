// The window program's start: its command line, then the window.
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <commctrl.h>

#include "CommandLine.hpp"
#include "Main_U.hpp"
#include "platform/Console.hpp"
#include "ui_win32/Owners.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // A window program has no standard streams, and none of its files can become one: this does
  // nothing on Windows, and is called so that every program starts the same way.
  if (!platform::OpenMissingStandardStreams()) return 1;
  const ui_win32::StartRequest request = ui_win32::ReadCommandLine(::GetCommandLineW());
  if (request.kind != ui_win32::StartRequest::Kind::OpenWindow) {
    return ui_win32::ShowInstead(request);
  }
  const ui_win32::ComApartment com;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  return ui_win32::RunMainWindow(instance, show, request.volumePath);
}
