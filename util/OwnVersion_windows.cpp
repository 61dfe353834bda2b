#include "platform/WindowsApi.hpp"

#include "VersionResource_windows.hpp"
#include "util/OwnVersion.hpp"

namespace util {
namespace {

// The running program's full path, however long: the buffer grows until the name fits.
bool ModulePath(std::wstring& path) {
  for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
    path.assign(size, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return false;
    if (length < size) {
      path.resize(length);
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<VersionNumbers> OwnVersionNumbers() {
  std::wstring path;
  if (!ModulePath(path)) return std::nullopt;
  return windows::VersionFromResource(path);
}

}  // namespace util
