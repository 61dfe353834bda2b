// Holds FILE open with share mode 0, as another run would, until its standard input ends; says
// "held" on standard output once it holds it. Usage: hold_file FILE
#include "platform/WindowsApi.hpp"

#include <cstdio>

// The manifest makes the process code page UTF-8, so argv and CreateFileA carry UTF-8.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
