/*
 * Ignores argv and splits the process's own UTF-16 command line instead, converting each argument
 * to UTF-8.
 */
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <shellapi.h>

#include "Win32_windows.hpp"
#include "platform/ProgramArguments.hpp"
#include "platform/Utf16.hpp"

namespace platform {

std::error_code ProgramArguments(int, char**, std::vector<std::string>& arguments) {
  arguments.clear();
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return win32::LastError();
  std::error_code error;
  // A failed conversion ends the loop instead of returning, so that LocalFree still releases the
  // array.
  for (int i = 0; !error && i < count; ++i) {
    std::string text;
    error = ToUtf8Strict(wide[i], text);
    arguments.push_back(std::move(text));
  }
  ::LocalFree(wide);
  return error;
}

}  // namespace platform
