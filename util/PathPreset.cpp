#include "util/PathPreset.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace util {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trimmed(const std::string& path) {
  std::size_t begin = 0;
  std::size_t end = path.size();
  while (begin < end && IsBlankOrControl(path[begin])) ++begin;
  while (end > begin && IsBlankOrControl(path[end - 1])) --end;
  return path.substr(begin, end - begin);
}

// One past the last delimiter, or 0 when there is none.
std::size_t SplitAfterLastDelimiter(const std::string& path, PathDelimiters delimiters) {
  const std::size_t at = path.find_last_of(delimiters == PathDelimiters::Slash ? "/" : "\\:");
  return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

PathPreset PathPresetFor(const std::string& path, PathDelimiters delimiters,
                         const IsDirectory& isDirectory) {
  const std::string trimmed = Trimmed(path);
  if (!trimmed.empty() && isDirectory(trimmed)) return {std::string(), trimmed};
  const std::size_t split = SplitAfterLastDelimiter(trimmed, delimiters);
  return {trimmed.substr(split), trimmed.substr(0, split)};
}

PathPreset PathPresetFor(const std::string& path, PathDelimiters delimiters) {
  return PathPresetFor(path, delimiters, [](const std::string& trimmed) {
    std::error_code ignored;
    return std::filesystem::is_directory(std::filesystem::path(trimmed), ignored);
  });
}

}  // namespace util
