/*
 * Reads an executable's four version numbers from its version resource. An empty name becomes the
 * running module's path, any other is converted to UTF-16, and both then go through the same block
 * reader; a failure at any step gives no numbers.
 */
#include "platform/WindowsApi.hpp"

#include <vector>

#include "platform/Utf16.hpp"
#include "util/OwnVersion.hpp"
#include "util/VersionNumbers.hpp"

namespace util {
namespace {

// The running program's full path, however long: the buffer grows until the name fits.
bool ModulePath(std::wstring& path) {
  for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
    path.assign(size, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return false;
    // A name that does not fit is cut and returns the full buffer size, so only a smaller length
    // is complete; the sizes tried run from 260 by doubling to 33280.
    if (length < size) {
      path.resize(length);
      return true;
    }
  }
  return false;
}

std::optional<VersionNumbers> FromVersionBlock(const std::wstring& path) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> block(size);  // released on every way out
  if (!::GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // On success info points into block, so the numbers must be copied out before block is released.
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
      info == nullptr || length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD) {
    return std::nullopt;
  }
  // Each DWORD packs two numbers: 0x00010002 gives major 1 and minor 2.
  return VersionNumbers{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                        HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

}  // namespace

std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName) {
  std::wstring path;
  // Either branch is true on failure.
  if (fileName.empty() ? !ModulePath(path) : bool(platform::ToUtf16Strict(fileName, path))) {
    return std::nullopt;  // a path that is not valid UTF-8 names no file
  }
  return FromVersionBlock(path);
}

std::optional<VersionNumbers> OwnVersionNumbers() { return GetFileVersionNumbers(""); }

}  // namespace util
