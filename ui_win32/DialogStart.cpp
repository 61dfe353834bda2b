#include "ui_win32/DialogStart.hpp"

#include "platform/WindowsApi.hpp"

#include <vector>

#include "platform/Path.hpp"
#include "platform/Utf16.hpp"

namespace ui_win32 {
namespace {

using platform::win32::WithLongPrefix;
using platform::win32::WithoutLongPrefix;

// Room for any path Windows can name (\\?\ paths reach 32767 characters).
constexpr DWORD kPathRoom = 32768;

bool Fits(const std::wstring& path) { return !path.empty() && path.size() < MAX_PATH; }

// A path as one of the W functions that fill a buffer gives it, or empty.
template <typename Function>
std::wstring Filled(Function fill) {
  std::vector<wchar_t> buffer(kPathRoom, L'\0');
  const DWORD length = fill(buffer.data(), kPathRoom);
  if (length == 0 || length >= kPathRoom) return {};
  return WithoutLongPrefix(std::wstring_view(buffer.data(), length));
}

std::wstring FullPath(const std::wstring& path) {
  return Filled([&](wchar_t* out, DWORD room) {
    return ::GetFullPathNameW(path.c_str(), room, out, nullptr);
  });
}

// The prefix lets the short-name lookup reach a folder past MAX_PATH.
std::wstring ShortPath(const std::wstring& full) {
  const std::wstring prefixed = WithLongPrefix(full);
  return Filled(
      [&](wchar_t* out, DWORD room) { return ::GetShortPathNameW(prefixed.c_str(), out, room); });
}

}  // namespace

DialogStart DialogStartFor(const std::string& folder, const std::string& fileName,
                           const std::wstring& fallback) {
  // The dialogs take a name alone: a folder written into it, with either slash, joins the folder.
  const platform::PathParts name = platform::SplitPath(fileName, platform::PathStyle::Windows);
  const std::string wanted = folder + name.folder;
  DialogStart start;
  if (!wanted.empty()) start.folder = FullPath(platform::ToUtf16(wanted));
  if (!start.folder.empty() && !Fits(start.folder)) {
    start.folder = ShortPath(start.folder);
    start.shortened = Fits(start.folder);
  }
  if (!Fits(start.folder)) start.folder = Fits(fallback) ? fallback : std::wstring();
  start.fileName = platform::ToUtf16(name.name);
  if (start.fileName.size() >= MAX_PATH) start.fileName.clear();
  return start;
}

std::wstring LongFormOf(const std::wstring& path) {
  // The folder exists; the file, chosen for a backup, may not yet.
  const platform::PathParts parts =
      platform::SplitPath(platform::ToUtf8(path), platform::PathStyle::Windows);
  // The short form is short enough to be asked as it is (wine expands no prefixed one).
  const std::wstring folder = platform::ToUtf16(parts.folder);
  const std::wstring longFolder = Filled(
      [&](wchar_t* out, DWORD room) { return ::GetLongPathNameW(folder.c_str(), out, room); });
  if (longFolder.empty()) return path;
  return longFolder + platform::ToUtf16(parts.name);
}

}  // namespace ui_win32
