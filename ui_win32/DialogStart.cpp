#include "ui_win32/DialogStart.hpp"

#include "platform/WindowsApi.hpp"

#include <vector>

#include "platform/Path.hpp"
#include "platform/Utf16.hpp"

namespace ui_win32 {
namespace {

using platform::win32::WithoutLongPrefix;

// Room for any path Windows can name (\\?\ paths reach 32767 characters).
constexpr DWORD kPathRoom = 32768;

bool Fits(const std::wstring& path) { return !path.empty() && path.size() < MAX_PATH; }

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> full(kPathRoom, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), kPathRoom, full.data(), nullptr);
  if (length == 0 || length >= kPathRoom) return {};
  return WithoutLongPrefix(std::wstring_view(full.data(), length));
}

}  // namespace

DialogStart DialogStartFor(const std::string& folder, const std::string& fileName,
                           const std::wstring& fallback) {
  // The dialogs take a name alone: a folder written into it, with either slash, joins the folder.
  const platform::PathParts name = platform::SplitPath(fileName, platform::PathStyle::Windows);
  std::string wanted = folder + name.folder;
  // A name alone is taken from the current folder, as Modify takes it.
  if (wanted.empty() && !name.name.empty()) wanted = ".\\";
  DialogStart start;
  // Paths are converted strictly: one that is not valid UTF-8 names no folder or file here.
  std::wstring wide;
  if (!wanted.empty() && !platform::ToUtf16Strict(wanted, wide)) start.folder = FullPath(wide);
  if (!Fits(start.folder)) start.folder = Fits(fallback) ? fallback : std::wstring();
  if (platform::ToUtf16Strict(name.name, start.fileName) || start.fileName.size() >= MAX_PATH) {
    start.fileName.clear();
  }
  return start;
}

}  // namespace ui_win32
