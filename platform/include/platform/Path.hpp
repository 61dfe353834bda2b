// Paths as text: where a path's folder ends and its name begins, by the delimiters of a named
// style; and on Windows the UTF-16 form the W functions take, and back.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The characters that end a path's folder part.
enum class PathStyle {
  // "\" and ":" (a drive letter's colon): how the open dialog's preset splits a typed path; a
  // "/" is a name character there.
  BackslashAndColon,
  // "\", "/" and ":": every other split on Windows, as Windows itself takes paths.
  Windows,
  // "/".
  Posix,
};

#if defined(_WIN32)
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// A path cut after its last delimiter: `folder` keeps that delimiter and is empty when there is
// none; `folder + name` is the path.
struct PathParts {
  std::string folder;
  std::string name;
  friend bool operator==(const PathParts&, const PathParts&) = default;
};

PathParts SplitPath(std::string_view path, PathStyle style = kNativePathStyle);

#if defined(_WIN32)
namespace win32 {

// How WidePath writes a path: as given, with the \\?\ prefix only where the path is too long
// to be taken without it (past MAX_PATH); or always full and prefixed, as a rename's target
// must be, since a relative one would be taken from the current folder.
enum class WideForm { AsGiven, FullWithPrefix };

// The UTF-8 `path` as UTF-16, strictly: an invalid sequence or a NUL is an error, never a guess.
// A path that already has the \\?\ prefix is taken as it is.
[[nodiscard]] std::error_code WidePath(const std::string& path, std::wstring& wide,
                                       WideForm form = WideForm::AsGiven);

// The same path without the \\?\ prefix (\\?\UNC\server\share as \\server\share), for what
// takes no such form: the file dialogs, and a path shown to the user.
std::wstring WithoutLongPrefix(std::wstring_view path);

}  // namespace win32
#endif

}  // namespace platform
