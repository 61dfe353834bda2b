// Starts a window program as a user would, waits for its main window, closes it with the close
// box and reports how it ended: status 0 when the window came up with TITLE and the program then
// ended by itself with status 0. Usage: open_window PROGRAM.exe TITLE
#include "platform/WindowsApi.hpp"

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD process;
  HWND found;
};

// A visible top-level window of the process, owned by none.
HWND MainWindowOf(DWORD process) {
  Search search{process, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !::IsWindowVisible(window) ||
            ::GetWindow(window, GW_OWNER) != nullptr) {
          return TRUE;
        }
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 64;
  std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", ::GetLastError());
    return 1;
  }
  ::CloseHandle(process.hThread);
  HWND window = nullptr;
  for (int waited = 0; window == nullptr && waited < 20000; waited += 50) {
    if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    window = MainWindowOf(process.dwProcessId);
  }
  int status = 0;
  wchar_t title[256] = {};
  if (window != nullptr) ::GetWindowTextW(window, title, 256);
  if (window == nullptr) {
    std::fputs("no window appeared\n", stderr);
    status = 2;
  } else if (std::wstring(title) != argv[2]) {
    std::fprintf(stderr, "the window's title is \"%ls\"\n", title);
    status = 3;
  } else {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 0;
    if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
      std::fputs("the program did not end on WM_CLOSE\n", stderr);
      status = 4;
    } else if (::GetExitCodeProcess(process.hProcess, &code) && code != 0) {
      std::fprintf(stderr, "the program ended with status %lu\n", code);
      status = 5;
    }
  }
  if (status != 0) static_cast<void>(::TerminateProcess(process.hProcess, 99));
  ::CloseHandle(process.hProcess);
  return status;
}
