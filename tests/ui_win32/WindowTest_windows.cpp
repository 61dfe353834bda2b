// The real Windows window, started as a program and driven from outside as a user's clicks and
// keys would drive it: its controls, a Modify with its message boxes, a browse, and Escape.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Utf16.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Process.hpp"
#include "ui_win32/Main_U.rh"

namespace {

using platform::ToUtf16;
using testsupport::Bytes;
using testsupport::ReadAll;

const std::wstring kTitle = L"Veilbox Key Data Swapper";
constexpr int kMessageText = 0xFFFF;  // the message box's text
constexpr int kMessageIcon = 0x14;    // and its icon, when it has one

// Asked with WM_GETTEXT: GetWindowText does not read another process's edit boxes.
std::wstring TextOf(HWND window) {
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// The dialog's font as the dialog manager makes it for the resource's FONT 8, "MS Shell Dlg":
// a font handle of the window's own process means nothing in this one.
HFONT DialogFont(bool bold) {
  const HDC screen = ::GetDC(nullptr);
  const int height = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, L"MS Shell Dlg");
}

// Whether any pixel of `window` on the screen is pure red.
bool ShowsRed(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const HDC screen = ::GetDC(nullptr);
  bool red = false;
  for (LONG y = rect.top; y < rect.bottom && !red; ++y) {
    for (LONG x = rect.left; x < rect.right && !red; ++x) {
      red = ::GetPixel(screen, x, y) == RGB(255, 0, 0);
    }
  }
  ::ReleaseDC(nullptr, screen);
  return red;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Waits up to 20 s for `find` to answer.
HWND WaitFor(const std::function<HWND()>& find) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const HWND found = find()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// A visible top-level dialog of process `pid`, owned by `owner` (or by nobody).
HWND FindDialog(DWORD pid, HWND owner) {
  struct Search {
    DWORD pid;
    HWND owner;
    HWND found;
  } search{pid, owner, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owning = 0;
        ::GetWindowThreadProcessId(window, &owning);
        if (owning == s.pid && ::IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
            ::GetWindow(window, GW_OWNER) == s.owner) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct Message {
  std::wstring title;
  std::wstring text;
  bool hasIcon;
  int buttons;
};

// The real program, in `folder`, closed at the end if a test left it open.
class Program {
 public:
  explicit Program(const std::string& folder) {
    const std::wstring path = ToUtf16(testsupport::ProgramPath(WINDOW_PROGRAM));
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          ToUtf16(folder).c_str(), &startup, &process_)) {
      throw std::runtime_error("cannot start the window");
    }
    main_ = WaitFor([&] { return FindDialog(process_.dwProcessId, nullptr); });
  }
  ~Program() {
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 99);
      ::WaitForSingleObject(process_.hProcess, 5000);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }

  HWND Main() const { return main_; }
  HWND Control(int id) const { return ::GetDlgItem(main_, id); }

  void Type(int box, const std::string& text) {
    ::SendMessageW(Control(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToUtf16(text).c_str()));
  }
  // Posted, not sent: the click runs a modal message box, and the test must go on meanwhile.
  void Click(int button) {
    ::PostMessageW(main_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Control(button)));
  }

  // Catches the message boxes a click opens, one after another, closing each with OK.
  std::vector<Message> Messages(int expected) {
    std::vector<Message> shown;
    while (static_cast<int>(shown.size()) < expected) {
      const HWND box = WaitFor([&] { return FindDialog(process_.dwProcessId, main_); });
      if (box == nullptr) break;
      int buttons = 0;
      ::EnumChildWindows(
          box,
          [](HWND child, LPARAM count) -> BOOL {
            *reinterpret_cast<int*>(count) += ClassOf(child) == L"Button";
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&buttons));
      shown.push_back({TextOf(box), TextOf(::GetDlgItem(box, kMessageText)),
                       ::GetDlgItem(box, kMessageIcon) != nullptr &&
                           ::IsWindowVisible(::GetDlgItem(box, kMessageIcon)),
                       buttons});
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      WaitFor([&] { return ::IsWindow(box) ? nullptr : main_; });
    }
    // No further box may follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (FindDialog(process_.dwProcessId, main_) != nullptr)
      shown.push_back({L"", L"(more)", false, 0});
    return shown;
  }

  DWORD WaitForExit() {
    if (::WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return 999;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  DWORD Id() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

class WindowTest : public testsupport::ModifierTest {};

TEST_F(WindowTest, ControlsAreThoseOfTheForm) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr) << "no window appeared";
  EXPECT_EQ(TextOf(program.Main()), kTitle);

  struct Control {
    int id;
    const wchar_t* className;
    LONG type;  // the button kind, for buttons
    const wchar_t* caption;
  };
  const Control controls[] = {
      {Label3, L"Static", -1,
       L"PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS CONTAINED IN "
       L"\"README.TXT\" *BEFORE* USING THIS PROGRAM"},
      {Label1, L"Static", -1, L"Veilbox &volume file:"},
      {edVolFilename, L"Edit", -1, L""},
      {pbBrowse1, L"Button", BS_PUSHBUTTON, L"..."},
      {rbRandomOptions, L"Button", BS_GROUPBOX, L"Obtain random data from:"},
      {rbSwapKeyBlocks, L"Button", BS_AUTORADIOBUTTON, L"&Swap key blocks"},
      {rbPseudoRandomSecond, L"Button", BS_AUTORADIOBUTTON,
       L"&Replace second block with pseudorandom data"},
      {rbRandomFromFile, L"Button", BS_AUTORADIOBUTTON,
       L"R&eplace second block with data from file"},
      {Label2, L"Static", -1, L"&Data filename:"},
      {edRandomFilename, L"Edit", -1, L""},
      {pbBrowse2, L"Button", BS_PUSHBUTTON, L"..."},
      {pbModify, L"Button", BS_DEFPUSHBUTTON, L"&Modify"},
      {pbClose, L"Button", BS_PUSHBUTTON, L"Close"},
      {lblVersion, L"Static", -1, L"v1.00.00.0011"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    const HWND control = program.Control(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), c.className);
    EXPECT_EQ(TextOf(control), c.caption);
    if (c.type >= 0) {
      EXPECT_EQ(::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, c.type);
    }
    // No caption is clipped: its text, in its own font, fits its control.
    if (*c.caption != L'\0' && c.className != std::wstring(L"Edit")) {
      const HDC context = ::GetDC(control);
      const HFONT font = DialogFont(c.id == Label3);
      const HGDIOBJ old = ::SelectObject(context, font);
      RECT room{};
      ::GetClientRect(control, &room);
      const bool isCheck = c.type == BS_AUTORADIOBUTTON;
      RECT needed{0, 0, room.right - (isCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0), 0};
      ::DrawTextW(context, c.caption, -1, &needed,
                  DT_CALCRECT | (c.id == Label3 ? DT_WORDBREAK : DT_SINGLELINE));
      ::SelectObject(context, old);
      ::DeleteObject(font);
      ::ReleaseDC(control, context);
      const LONG width = needed.right + (isCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0);
      EXPECT_LE(width, room.right) << "caption wider than its control";
      EXPECT_LE(needed.bottom, room.bottom) << "caption taller than its control";
    }
  }
  EXPECT_EQ(LOWORD(::SendMessageW(program.Main(), DM_GETDEFID, 0, 0)), pbModify);
  EXPECT_EQ(::SendMessageW(program.Control(rbSwapKeyBlocks), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The warning is red (and drawn bold: measured in that font above).
  EXPECT_TRUE(WaitFor([&] { return ShowsRed(program.Control(Label3)) ? program.Main() : nullptr; }))
      << "the warning is not red";
  EXPECT_FALSE(ShowsRed(program.Control(Label1)));

  // The tab order of the form; the radio buttons are one stop.
  const int order[] = {edVolFilename, pbBrowse1, rbSwapKeyBlocks, edRandomFilename,
                       pbBrowse2,     pbModify,  pbClose,         edVolFilename};
  HWND current = program.Control(order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    current = ::GetNextDlgTabItem(program.Main(), current, FALSE);
    EXPECT_EQ(::GetDlgCtrlID(current), order[i]) << "after " << order[i - 1];
  }
}

TEST_F(WindowTest, ModifyShowsItsMessagesAndRewritesTheVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);

  // An empty box: its one message, and nothing else.
  program.Click(pbModify);
  std::vector<Message> shown = program.Messages(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Volume file \"\" does not exist");
  EXPECT_EQ(shown[0].title, kTitle);
  EXPECT_FALSE(shown[0].hasIcon);
  EXPECT_EQ(shown[0].buttons, 1);

  program.Type(edVolFilename, volume);
  program.Click(pbModify);
  shown = program.Messages(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Finished.");
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));

  // A failing run says why once, and never "Finished.".
  ::SendMessageW(program.Control(rbRandomFromFile), BM_CLICK, 0, 0);
  program.Click(pbModify);
  shown = program.Messages(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Unable to open file containing random data:\r\n");
  EXPECT_EQ(ReadAll(volume), after);
}

TEST_F(WindowTest, BrowseCancelledKeepsTheBoxAndEscapeEndsTheProgram) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  program.Type(edVolFilename, "my.bxf");
  program.Click(pbBrowse1);
  const HWND open = WaitFor([&] { return FindDialog(program.Id(), program.Main()); });
  ASSERT_NE(open, nullptr) << "no open dialog";
  ::PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  WaitFor([&] { return ::IsWindow(open) ? nullptr : program.Main(); });
  EXPECT_EQ(TextOf(program.Control(edVolFilename)), L"my.bxf");

  ::SetForegroundWindow(program.Main());
  ::PostMessageW(program.Control(edVolFilename), WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageW(program.Control(edVolFilename), WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
