/*
 * Converts between UTF-8 and UTF-16, each way in a strict form that reports malformed input and a
 * lenient form that substitutes for it. Each conversion asks the system for the length first, then
 * fills a string of exactly that size. Empty input returns early, because the system calls treat a
 * zero length as an error.
 */
#include "platform/WindowsApi.hpp"

#include "platform/Errors.hpp"
#include "platform/Utf16.hpp"

namespace platform {
namespace {

std::wstring Convert(const std::string& text, DWORD flags, bool& valid) {
  valid = true;
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    valid = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                        size);
  return wide;
}

}  // namespace

// An embedded NUL is refused first, since a function taking a null-terminated path would stop
// there and reach another name; `wide` is then left as it was.
std::error_code ToUtf16Strict(const std::string& text, std::wstring& wide) noexcept {
  if (text.find('\0') != std::string::npos) return Errc::InvalidPath;
  bool valid = true;
  wide = Convert(text, MB_ERR_INVALID_CHARS, valid);
  return valid ? std::error_code{} : std::error_code(Errc::InvalidEncoding);
}

std::wstring ToUtf16Lossy(const std::string& text) {
  bool valid = true;
  // Without the strict flag, malformed bytes become U+FFFD, so `valid` is not consulted.
  return Convert(text, 0, valid);
}

std::error_code ToUtf8Strict(const std::wstring& wide, std::string& text) noexcept {
  text.clear();
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  // An unpaired surrogate ends up here, with `text` already cleared.
  if (size <= 0) return Errc::InvalidEncoding;
  text.assign(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                        text.data(), size, nullptr, nullptr);
  return {};
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  // A failed sizing call yields an empty string, not an error.
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

}  // namespace platform
