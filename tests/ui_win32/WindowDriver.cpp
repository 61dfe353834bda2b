/*
 * Starts a program in a process of its own and works its dialogs from outside, through window
 * messages, simulated keys and pixels read from the screen. Program finds the main window as the
 * first visible dialog without an owner, and each later dialog as one owned by it. The other
 * process answers in its own time, so nearly every step polls through WaitFor or WaitUntil up to a
 * bound. Text is sent, but clicks and answers are posted, because a sent click would not return
 * while the dialog it opened was still up.
 */
#include "tests/ui_win32/WindowDriver.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/Utf16.hpp"
#include "tests/support/Process.hpp"

namespace windowtest {
namespace {

constexpr int kMessageText = 0xFFFF;  // a message box's text

// A visible top-level dialog of process `pid` owned by `owner` (null: owned by nobody), other
// than `except`.
HWND FindDialog(DWORD pid, HWND owner, HWND except = nullptr) {
  // The callback has to convert to a plain function pointer and so cannot capture; what it needs
  // travels through the LPARAM in this struct.
  struct Search {
    DWORD pid;
    HWND owner;
    HWND except;
    HWND found;
  } search{pid, owner, except, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owning = 0;
        ::GetWindowThreadProcessId(window, &owning);
        // #32770 is the system's dialog class, which message boxes have too, so one search serves
        // windows, questions and messages. The owner tells them apart: null for the main window,
        // the main window for what it opens.
        if (owning == s.pid && window != s.except && ::IsWindowVisible(window) &&
            ClassOf(window) == L"#32770" && ::GetWindow(window, GW_OWNER) == s.owner) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// Counts the pixels of each colour in the window's rectangle on the screen. They are copied from
// the screen itself, so whatever covers the window is counted as well.
std::map<COLORREF, int> ColoursShown(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // At 32 bits a pixel the rows have no padding, so the picture can be read as width * height
  // consecutive values. The negative height puts the top row first.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old object is kept to be selected back before the clean-up, since a bitmap still selected
  // into a device context cannot be deleted.
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  std::map<COLORREF, int> counts;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t p = pixels[i];
    // A pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the parts are taken out and put
    // together anew: 0x00FF0000, pure red, becomes 0x000000FF.
    ++counts[RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)];
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return counts;
}

std::wstring TextOf(HWND window) {
  // The messages are used because GetWindowText does not fetch the text of a control in another
  // process. One character more is reserved for the terminator, and WM_GETTEXT returns the count
  // without it: for "OK" the buffer holds 3 and is cut back to 2.
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Looks through all descendants, not just direct children, for text that matches exactly,
// access-key ampersands included; null when there is none.
HWND ChildWithText(HWND parent, const std::wstring& text) {
  struct Search {
    const std::wstring& text;
    HWND found;
  } search{text, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (TextOf(child) != s.text) return TRUE;
        s.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Calls `find` about every 20 ms until it returns a window, and gives null once the bound has
// passed. The steady clock keeps the bound right when the system time is changed.
HWND WaitFor(const std::function<HWND()>& find, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const HWND found = find()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
  // WaitFor wants a window, so the desktop's handle serves as a value that is not null.
  return WaitFor([&] { return done() ? ::GetDesktopWindow() : nullptr; }, bound) != nullptr;
}

namespace {

// The box's icon, by how it looks on the screen: the system's failure icon is red, its news
// icon blue. (Its handle is of no use here: wine keeps an icon's pictures in the process that
// loaded it.)
MessageIcon IconOf(HWND box) {
  HWND control = nullptr;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        if (ClassOf(child) != L"Static" ||
            (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
          return TRUE;
        }
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&control));
  if (control == nullptr || !::IsWindowVisible(control)) return MessageIcon::None;
  MessageIcon icon = MessageIcon::None;
  // Until the box has been drawn.
  WaitUntil([&] {
    int red = 0;
    int blue = 0;
    for (const auto& [colour, count] : ColoursShown(control)) {
      const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
      // The margin of 60 leaves out greys and pale edges: (200, 30, 30) counts as red, (200, 180,
      // 180) does not.
      if (r > g + 60 && r > b + 60) red += count;
      if (b > r + 60) blue += count;
    }
    // One colour has to outnumber the other by more than four to one and cover more than 20
    // pixels. Red 300 and blue 10 give Error; red 100 and blue 50 give Other. None means nothing
    // recognisable yet, which keeps the wait going.
    icon = red > 4 * blue && red > 20    ? MessageIcon::Error
           : blue > 4 * red && blue > 20 ? MessageIcon::Information
           : red + blue > 20             ? MessageIcon::Other
                                         : MessageIcon::None;
    return icon != MessageIcon::None;
  });
  return icon;
}

}  // namespace

Message ReadMessage(HWND box) {
  // The button count starts at 0 and is raised by the enumeration below, by one for each child of
  // class Button.
  Message message{TextOf(box), TextOf(::GetDlgItem(box, kMessageText)), IconOf(box), 0};
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM count) -> BOOL {
        *reinterpret_cast<int*>(count) += ClassOf(child) == L"Button";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&message.buttons));
  return message;
}

// Returns the first line of the box's text that is wider than its text control, or an empty string
// when all of them fit.
std::wstring LineTooWide(HWND box) {
  const HWND text = ::GetDlgItem(box, kMessageText);
  RECT area{};
  ::GetClientRect(text, &area);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The system's message font is created anew in this process and has to be deleted at the end,
  // after the old font is selected back.
  const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  const HDC dc = ::GetDC(text);
  const HGDIOBJ old = ::SelectObject(dc, font);
  std::wstring tooWide;
  const std::wstring shown = TextOf(text);
  for (std::size_t start = 0; start <= shown.size() && tooWide.empty();) {
    // When no further line end is found, the text's own end is used. For "ab\r\ncd" the lines are
    // 0 to 2 and 4 to 6; `start` then becomes 8, past the size, and the loop ends.
    const std::size_t end = std::min(shown.find(L"\r\n", start), shown.size());
    const std::wstring line = shown.substr(start, end - start);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx > area.right) tooWide = line;
    start = end + 2;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(text, dc);
  ::DeleteObject(font);
  return tooWide;
}

Question ReadQuestion(HWND dialog) {
  // DM_GETDEFID returns the default button's id in the low word and a flag in the high word, hence
  // LOWORD.
  Question question{TextOf(dialog), L"", {}, LOWORD(::SendMessageW(dialog, DM_GETDEFID, 0, 0))};
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto& q = *reinterpret_cast<Question*>(data);
        const std::wstring text = TextOf(child);
        if (ClassOf(child) == L"Button") q.answers[::GetDlgCtrlID(child)] = text;
        // The longest static text is taken as the question, so an icon or a short label cannot
        // displace it.
        if (ClassOf(child) == L"Static" && text.size() > q.text.size()) q.text = text;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&question));
  return question;
}

HWND FileNameBox(HWND fileDialog) {
  constexpr int kNameCombo = 0x47C;  // cmb13 of the Explorer-style dialogs
  constexpr int kNameEdit = 0x480;   // edt1 of the older ones
  const HWND combo = ::GetDlgItem(fileDialog, kNameCombo);
  if (combo == nullptr) return ::GetDlgItem(fileDialog, kNameEdit);
  // The edit control may sit several levels inside the combo box; the enumeration covers all of
  // them, and the combo itself is returned if it holds none.
  HWND edit = nullptr;
  ::EnumChildWindows(
      combo,
      [](HWND child, LPARAM found) -> BOOL {
        if (ClassOf(child) != L"Edit") return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&edit));
  return edit != nullptr ? edit : combo;
}

std::wstring FolderShown(HWND fileDialog) {
  constexpr int kLookIn = 0x471;  // cmb2
  return TextOf(::GetDlgItem(fileDialog, kLookIn));
}

void SendKeys(const std::vector<Stroke>& strokes) {
  // All strokes are collected and handed over in one SendInput call, so no other input can come
  // between them. {'E', true} makes four events: Alt down, E down, E up, Alt up.
  std::vector<INPUT> inputs;
  const auto key = [&](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  for (const Stroke& stroke : strokes) {
    if (stroke.alt) key(VK_MENU, false);
    key(stroke.key, false);
    key(stroke.key, true);
    if (stroke.alt) key(VK_MENU, true);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

Program::Program(const std::string& folder, const std::vector<std::wstring>& arguments,
                 const std::string& program) {
  const std::wstring path = platform::ToUtf16Lossy(testsupport::ProgramPath(program));
  // The program's path is quoted here, but the arguments are appended as given, so a caller quotes
  // those with spaces. The string stays modifiable because CreateProcessW may write into its
  // command line.
  std::wstring commandLine = L"\"" + path + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        platform::ToUtf16Lossy(folder).c_str(), &startup, &process_)) {
    throw std::runtime_error("cannot start the window");
  }
}

Program::~Program() {
  // A zero timeout only asks whether the process is still running. Termination is not immediate,
  // so the wait after it gives the process time to let go of its files.
  if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.hProcess, 99);
    ::WaitForSingleObject(process_.hProcess, 5000);
  }
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
}

HWND Program::Main() {
  // Kept once found, so the handle stays the same after the window has closed and a test can ask
  // IsWindow about it. A search that failed is tried again on the next call.
  if (main_ == nullptr) main_ = WaitFor([&] { return FindDialog(process_.dwProcessId, nullptr); });
  return main_;
}

void Program::Type(int box, const std::string& text) {
  ::SendMessageW(Control(box), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(platform::ToUtf16Lossy(text).c_str()));
}

void Program::Click(int button) {
  ::PostMessageW(Main(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(button)));
}

void Program::Activate() {
  ::SetForegroundWindow(Main());
  // The change of foreground may come later than the call, and keys sent before it would go to
  // another window.
  WaitUntil([&] { return ::GetForegroundWindow() == Main(); });
}

HWND Program::NextDialog(HWND owner) {
  const HWND from = owner != nullptr ? owner : Main();
  // `beside_` is passed over, so that a dialog left open on purpose is not returned as the next
  // one.
  return WaitFor([&] { return FindDialog(process_.dwProcessId, from, beside_); });
}

void Program::Answer(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  // Returning only once the dialog is gone keeps the next search from finding it again.
  WaitUntil([&] { return !::IsWindow(dialog); });
}

std::vector<Message> Program::Messages(int expected) {
  std::vector<Message> shown;
  while (static_cast<int>(shown.size()) < expected) {
    const HWND box = NextDialog();
    // Too few boxes give a shorter list instead of a failure here, so callers have to check its
    // size.
    if (box == nullptr) break;
    shown.push_back(ReadMessage(box));
    Answer(box, IDOK);
  }
  // No further box may follow.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (FindDialog(process_.dwProcessId, Main(), beside_) != nullptr) {
    // A box too many is not read or closed; this entry just makes the list longer than expected,
    // and its text shows why.
    shown.push_back({L"", L"(more)"});
  }
  return shown;
}

DWORD Program::WaitForExit() {
  // 999 reports a process still running after 20 seconds.
  if (::WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return 999;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

}  // namespace windowtest
