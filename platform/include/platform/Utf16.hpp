// Windows takes text as UTF-16; the program keeps it as UTF-8. The one place it is converted.
#pragma once

#if defined(_WIN32)

#include <string>
#include <system_error>

namespace platform {

// Strictly: an invalid sequence or a NUL is an error (Errc::InvalidEncoding, Errc::InvalidPath),
// never a guess. For paths, where a guess would reach another file.
[[nodiscard]] std::error_code ToUtf16(const std::string& text, std::wstring& wide) noexcept;

// For text to show or to hand on: an invalid sequence becomes U+FFFD.
std::wstring ToUtf16(const std::string& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace platform

#endif
