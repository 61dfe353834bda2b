/*
 * Builds an array shaped like argv whose strings are UTF-8: on Windows from the process's own
 * UTF-16 command line, ignoring what main was given, elsewhere by copying argv's pointers.
 */
#include "Utf8Arguments.hpp"

#if defined(_WIN32)
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/Utf16.hpp"
#endif

namespace cli {

#if defined(_WIN32)
Utf8Arguments::Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  valid_ = wide != nullptr;
  for (int i = 0; valid_ && i < count; ++i) {
    std::string text;
    valid_ = !platform::ToUtf8Strict(wide[i], text);
    texts_.push_back(std::move(text));
  }
  if (wide != nullptr) ::LocalFree(wide);
  // Taken only once texts_ has stopped growing: a reallocation moves the strings, and a short one
  // may keep its characters inside itself.
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}
#else
Utf8Arguments::Utf8Arguments(int argc, char** argv) : pointers_(argv, argv + argc) {
  pointers_.push_back(nullptr);
}
#endif

}  // namespace cli
