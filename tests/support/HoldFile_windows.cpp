// Holds FILE open with share mode 0, as another run would, or, given `write` or `read`, open for
// that and sharing everything, as a program that lets others in, until its standard input ends;
// says "held" on standard output once it holds it. Usage: hold_file FILE [write|read]
#include "platform/WindowsApi.hpp"

#include <cstdio>
#include <string_view>

// The manifest makes the process code page UTF-8, so argv and CreateFileA carry UTF-8.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const std::string_view mode = argc == 3 ? argv[2] : "";
  if (!mode.empty() && mode != "write" && mode != "read") return 2;
  const DWORD access = mode == "read" ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD share = mode.empty() ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE file =
      ::CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char buffer[64];
  DWORD n = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) &&
         n > 0) {
  }
  ::CloseHandle(file);
  return 0;
}
