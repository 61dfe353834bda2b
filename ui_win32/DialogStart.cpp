#include "ui_win32/DialogStart.hpp"

#include "platform/WindowsApi.hpp"

#include <string_view>
#include <vector>

#include "platform/Utf16.hpp"

namespace ui_win32 {
namespace {

// Room for any path Windows can name (\\?\ paths reach 32767 characters).
constexpr DWORD kPathRoom = 32768;

// The same folder without the \\?\ prefix, which the dialogs do not take.
std::wstring WithoutLongPrefix(std::wstring path) {
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLong = L"\\\\?\\";
  if (path.starts_with(kUnc)) return L"\\\\" + path.substr(kUnc.size());
  if (path.starts_with(kLong)) return path.substr(kLong.size());
  return path;
}

bool Fits(const std::wstring& path) { return !path.empty() && path.size() < MAX_PATH; }

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> full(kPathRoom, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), kPathRoom, full.data(), nullptr);
  if (length == 0 || length >= kPathRoom) return {};
  return WithoutLongPrefix(std::wstring(full.data(), length));
}

std::wstring CurrentFolder() {
  std::vector<wchar_t> current(kPathRoom, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(kPathRoom, current.data());
  if (length == 0 || length >= kPathRoom) return {};
  return WithoutLongPrefix(std::wstring(current.data(), length));
}

}  // namespace

DialogStart DialogStartFor(const std::string& folder, const std::string& fileName) {
  DialogStart start;
  if (!folder.empty()) start.folder = FullPath(platform::ToUtf16(folder));
  if (!Fits(start.folder)) start.folder = CurrentFolder();
  if (!Fits(start.folder)) start.folder.clear();
  start.fileName = platform::ToUtf16(fileName);
  if (start.fileName.size() >= MAX_PATH) start.fileName.clear();
  return start;
}

}  // namespace ui_win32
