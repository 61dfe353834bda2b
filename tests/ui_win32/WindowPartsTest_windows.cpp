// The window's parts that work without the window, on real windows of this process: the
// warning's colour, where the file dialogs open, what a drop on a path box does (real drop data),
// and the icons taken from a copy of the program given an icon resource. (The window's own are
// not asked of it from here: wine answers no WM_GETICON from another process.)
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Utf16.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/IconGroup_windows.hpp"
#include "tests/support/Process.hpp"

#include "tests/support/TempDir.hpp"
#include "tests/ui_win32/WindowDriver.hpp"
#include "ui_win32/DialogStart.hpp"
#include "ui_win32/FileDrop.hpp"
#include "ui_win32/WarningColour.hpp"
#include "ui_win32/WindowIcons.hpp"

namespace {

// The dialog's colours in and out of the arithmetic (tests/util/WarningColourTest.cpp has its
// cases): red, green and blue each in its place.
TEST(WarningColourTest, TheRedOfTheSchemesBackground) {
  struct Case {
    COLORREF background;
    COLORREF red;
  };
  const Case cases[] = {
      {RGB(240, 240, 240), RGB(0xdd, 0, 0)},   // the button face of today's default scheme
      {RGB(0, 0, 0), RGB(255, 0, 0)},          // pure red where it is enough
      {RGB(0, 0, 128), RGB(255, 0x3a, 0x3a)},  // a dark blue high-contrast scheme
      {RGB(255, 255, 0), RGB(0xe5, 0, 0)},     // yellow: no blue in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.background);
    EXPECT_EQ(ui_win32::WarningColour(c.background), c.red);
  }
}

// The current folder set for a test, and put back.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::wstring& folder) {
    wchar_t before[32768];
    ::GetCurrentDirectoryW(32768, before);
    before_ = before;
    set_ = ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
  }
  ~CurrentFolder() { ::SetCurrentDirectoryW(before_.c_str()); }
  bool IsSet() const { return set_; }

 private:
  std::wstring before_;
  bool set_ = false;
};

// A folder whose path is longer than MAX_PATH, below `base`.
std::wstring MakeLongFolder(const std::wstring& base) {
  std::wstring folder = base;
  while (folder.size() < MAX_PATH + 40) {
    folder += L"\\" + std::wstring(60, L'd');
    if (!::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) return {};
  }
  return folder;
}

TEST(DialogStartTest, NoFolderTheDialogsCannotTake) {
  const testsupport::TempDir dir;
  const std::wstring base = dir.Path().wstring();
  ::CreateDirectoryW((base + L"\\sub").c_str(), nullptr);
  const std::wstring fallback = base + L"\\documents";
  const std::wstring longFolder = MakeLongFolder(base);
  ASSERT_FALSE(longFolder.empty());
  const std::string longName(MAX_PATH, 'n');
  const CurrentFolder current(base);
  ASSERT_TRUE(current.IsSet());
  const auto utf8 = [](const std::wstring& path) { return std::filesystem::path(path).string(); };
  std::string slashed = utf8(base);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');

  struct Case {
    const char* what;
    std::string folder;
    std::string fileName;
    std::wstring expectedFolder;
    std::wstring expectedName;
  };
  const Case cases[] = {
      {"no path", "", "", fallback, L""},
      {"a name alone", "", "v.bxf", base + L"\\", L"v.bxf"},
      {"a relative folder", "sub\\", "v.bxf", base + L"\\sub\\", L"v.bxf"},
      {"a short folder written long", utf8(L"\\\\?\\" + base + L"\\sub"), "", base + L"\\sub", L""},
      {"a name of MAX_PATH characters", utf8(base), longName, base, L""},
      {"a folder beyond MAX_PATH", utf8(longFolder + L"\\"), "v.bxf", fallback, L"v.bxf"},
      {"the same written long", utf8(L"\\\\?\\" + longFolder), "v.bxf", fallback, L"v.bxf"},
      // The open dialog's preset splits at "\\" and ":" alone: the rest of the folder is in the
      // name, and joins the folder here.
      {"slashes, as the preset splits them", slashed.substr(0, 2), slashed.substr(2) + "/sub/v.bxf",
       base + L"\\sub\\", L"v.bxf"},
      {"slashes, as the backup's suggestion splits them", slashed + "/sub/", "v.bxf.keys",
       base + L"\\sub\\", L"v.bxf.keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ui_win32::DialogStart start = ui_win32::DialogStartFor(c.folder, c.fileName, fallback);
    EXPECT_EQ(start.folder, c.expectedFolder);
    EXPECT_EQ(start.fileName, c.expectedName);
  }

  // A fallback too long as well: the dialog's own choice.
  EXPECT_EQ(ui_win32::DialogStartFor("", "", longFolder).folder, L"");
}

// Drop data as the file manager hands it over: a DROPFILES header, then the paths, each ended by a
// NUL, and one more NUL.
HGLOBAL DropOf(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(header + 1));
  ::GlobalUnlock(memory);
  return memory;
}

TEST(FileDropTest, OneFileReplacesTheBoxAndAnythingElseLeavesIt) {
  const testsupport::TempDir dir;
  const std::wstring first = (dir.Path() / L"first.bxf").wstring();
  const std::wstring second = (dir.Path() / L"sec\u00f6nd.dat").wstring();
  for (const std::wstring& path : {first, second}) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  }
  const HWND box = ::CreateWindowExW(0, L"Edit", L"typed.bxf", WS_POPUP, 0, 0, 200, 20, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  ui_win32::AcceptDroppedFile(box);
  EXPECT_NE(::GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "no drop is offered";

  struct Case {
    const char* what;
    std::vector<std::wstring> dropped;
    std::wstring expected;
  };
  const Case cases[] = {
      {"two files", {first, second}, L"typed.bxf"},
      {"a folder", {dir.Path().wstring()}, L"typed.bxf"},
      {"a file", {second}, second},
      {"another file", {first}, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SendMessageW(box, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(c.dropped)), 0);
    EXPECT_EQ(windowtest::TextOf(box), c.expected);
  }
  ::DestroyWindow(box);
}

// An icon group as a resource compiler writes it: a directory of entries, each image apart.
using testsupport::IconGroupEntry;
using testsupport::IconGroupHeader;

// An opaque 32-bit image: the header, the colours, then the (empty) transparency mask.
testsupport::Bytes IconImage(int size) {
  const BITMAPINFOHEADER header{sizeof header, size, 2 * size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const std::size_t colours = static_cast<std::size_t>(size * size) * 4;
  const std::size_t mask = static_cast<std::size_t>((size + 31) / 32 * 4 * size);
  testsupport::Bytes image(sizeof header + colours + mask, 0);
  std::memcpy(image.data(), &header, sizeof header);
  for (std::size_t i = 3; i < colours; i += 4) image[sizeof header + i] = 0xFF;
  return image;
}

// Takes every resource out of `program` and, unless `name` is null, gives it an icon group of 16,
// 32 and 48 pixels under `name`.
bool ReplaceResources(const std::wstring& program, const wchar_t* name) {
  const HANDLE update = ::BeginUpdateResourceW(program.c_str(), TRUE);
  if (update == nullptr) return false;
  if (name == nullptr) return ::EndUpdateResourceW(update, FALSE) != FALSE;
  const IconGroupHeader header{0, 1, 3};
  testsupport::Bytes group(sizeof header);
  std::memcpy(group.data(), &header, sizeof header);
  WORD id = 1;
  for (const int size : {16, 32, 48}) {
    testsupport::Bytes image = IconImage(size);
    ::UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(id), LANG_NEUTRAL, image.data(),
                      static_cast<DWORD>(image.size()));
    const IconGroupEntry entry{static_cast<BYTE>(size),
                               static_cast<BYTE>(size),
                               0,
                               0,
                               1,
                               32,
                               static_cast<DWORD>(image.size()),
                               id++};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&entry);
    group.insert(group.end(), bytes, bytes + sizeof entry);
  }
  ::UpdateResourceW(update, RT_GROUP_ICON, name, LANG_NEUTRAL, group.data(),
                    static_cast<DWORD>(group.size()));
  return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

LONG IconWidth(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST(WindowIconsTest, TheProgramsIconAtEachSizeTheWindowAsks) {
  const testsupport::TempDir dir;
  const std::wstring built = platform::ToUtf16Lossy(testsupport::ProgramPath(WINDOW_PROGRAM));
  struct Case {
    const char* what;
    const wchar_t* resource;  // the icon group's name, or none
  };
  const Case cases[] = {
      {"no icon", nullptr},
      {"an icon numbered 1", MAKEINTRESOURCEW(ui_win32::kIconId)},
      {"an icon named IDI_APP", ui_win32::kIconName},
  };
  int copies = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring program = (dir.Path() / (std::to_string(++copies) + ".exe")).wstring();
    ASSERT_TRUE(::CopyFileW(built.c_str(), program.c_str(), TRUE));
    ASSERT_TRUE(ReplaceResources(program, c.resource));
    const HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HWND window = ::CreateWindowExW(0, L"#32770", L"icons", WS_POPUP | WS_CAPTION, 0, 0, 100,
                                          100, nullptr, nullptr, nullptr, nullptr);
    {
      ui_win32::WindowIcons icons;
      icons.Apply(window, module);
      const auto big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
      const auto small = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
      if (c.resource == nullptr) {
        EXPECT_EQ(big, nullptr);
        EXPECT_EQ(small, nullptr);
      } else {
        EXPECT_EQ(IconWidth(big), ::GetSystemMetrics(SM_CXICON));
        EXPECT_EQ(IconWidth(small), ::GetSystemMetrics(SM_CXSMICON));
      }
      ::DestroyWindow(window);
    }
    ::FreeLibrary(module);
  }
}

}  // namespace
