/*
 * Turns a typed path into a dialog's folder and file name: the path is trimmed first, then a
 * folder test decides between keeping it whole and splitting it.
 */
#include "util/PathPreset.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace util {
namespace {

// The cast keeps UTF-8 bytes of 0x80 and up, which a signed char would make negative and so trim.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trimmed(const std::string& path) {
  std::size_t begin = 0;
  std::size_t end = path.size();
  while (begin < end && IsBlankOrControl(path[begin])) ++begin;
  while (end > begin && IsBlankOrControl(path[end - 1])) --end;
  return path.substr(begin, end - begin);
}

}  // namespace

PathPreset PathPresetFor(const std::string& path, platform::PathStyle style,
                         const IsDirectory& isDirectory) {
  const std::string trimmed = Trimmed(path);
  if (!trimmed.empty() && isDirectory(trimmed)) return {std::string(), trimmed};
  platform::PathParts parts = platform::SplitPath(trimmed, style);
  return {std::move(parts.name), std::move(parts.folder)};
}

PathPreset PathPresetFor(const std::string& path, platform::PathStyle style) {
  return PathPresetFor(path, style, [](const std::string& trimmed) {
    std::error_code ignored;
    // With the error code, a failed lookup counts as no folder instead of throwing.
    return std::filesystem::is_directory(std::filesystem::path(trimmed), ignored);
  });
}

}  // namespace util
