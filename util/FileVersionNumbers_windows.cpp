#include "util/FileVersionNumbers.hpp"

#include "VersionResource_windows.hpp"
#include "platform/Utf16.hpp"
#include "util/OwnVersion.hpp"

namespace util {

std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName) {
  if (fileName.empty()) return OwnVersionNumbers();
  std::wstring path;
  // A path that is not valid UTF-8 names no file.
  if (platform::ToUtf16Strict(fileName, path)) return std::nullopt;
  return windows::VersionFromResource(path);
}

}  // namespace util
