/*
 * Splits a path after its last delimiter, as the given style counts delimiters.
 */
#include "platform/Path.hpp"

namespace platform {
namespace {

std::string_view DelimitersOf(PathStyle style) {
  switch (style) {
    case PathStyle::BackslashAndColon:
      return "\\:";
    case PathStyle::Windows:
      return "\\/:";
    case PathStyle::Posix:
      return "/";
  }
  return "/";
}

}  // namespace

PathParts SplitPath(std::string_view path, PathStyle style) {
  const std::size_t last = path.find_last_of(DelimitersOf(style));
  // The delimiter stays with the first part: "/a/b" gives "/a/" and "b", and "b" alone gives an
  // empty first part.
  const std::size_t name = last == std::string_view::npos ? 0 : last + 1;
  return {std::string(path.substr(0, name)), std::string(path.substr(name))};
}

}  // namespace platform
