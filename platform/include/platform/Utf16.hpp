// Windows takes text as UTF-16; the program keeps it as UTF-8. The one place it is converted.
#pragma once

#if defined(_WIN32)

#include <string>
#include <system_error>

namespace platform {

// Strictly: an invalid sequence or a NUL is an error (Errc::InvalidEncoding, Errc::InvalidPath),
// never a guess. For paths and arguments, where a guess would reach another file.
[[nodiscard]] std::error_code ToUtf16Strict(const std::string& text, std::wstring& wide) noexcept;
// The other way: a lone surrogate is Errc::InvalidEncoding.
[[nodiscard]] std::error_code ToUtf8Strict(const std::wstring& wide, std::string& text) noexcept;

// For text to show or to hand on, never a path: an invalid sequence becomes U+FFFD.
std::wstring ToUtf16Lossy(const std::string& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace platform

#endif
