// The window as the form lays it out: its controls, their captions, names and tab order, the
// warning's colour as drawn on the screen, its icon, and Escape ending it.
#include "platform/WindowsApi.hpp"
// After windows.h, which they need.
#include <objbase.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "tests/support/TempDir.hpp"
#include "tests/ui_win32/WindowDriver.hpp"
#include "ui_win32/Main_U.rh"
#include "util/WarningColour.hpp"

namespace {

using windowtest::ClassOf;
using windowtest::Program;
using windowtest::TextOf;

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

// What assistive technology asks of a control: its accessible object's name and role.
struct Accessible {
  std::wstring name;
  LONG role = 0;
};
Accessible AccessibleOf(HWND control) {
  Accessible found;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object)))) {
    return found;
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr) {
    found.name = name;
    ::SysFreeString(name);
  }
  VARIANT role{};
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) found.role = role.lVal;
  object->Release();
  return found;
}

// COM for the test's thread, for the accessible objects.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override { ::CoUninitialize(); }
  testsupport::TempDir dir;
};

TEST_F(WindowTest, ControlsAreThoseOfTheForm) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr) << "no window appeared";
  EXPECT_EQ(TextOf(program.Main()), windowtest::kTitle);
  // A minimize box, and the form's fixed size.
  const LONG frame = ::GetWindowLongW(program.Main(), GWL_STYLE);
  EXPECT_NE(frame & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(frame & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);

  struct Control {
    int id;
    const wchar_t* className;
    LONG type;  // the button kind, for buttons
    const wchar_t* caption;
    const wchar_t* accessibleName;  // what a screen reader says it is
  };
  const Control controls[] = {
      {ui_win32::IDC_Label3, L"Static", -1,
       L"PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS CONTAINED IN "
       L"\"README.TXT\" *BEFORE* USING THIS PROGRAM",
       L"PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS CONTAINED IN "
       L"\"README.TXT\" *BEFORE* USING THIS PROGRAM"},
      {ui_win32::IDC_Label1, L"Static", -1, L"Veilbox &volume file:", L"Veilbox volume file:"},
      {ui_win32::IDC_edVolFilename, L"Edit", -1, L"", L"Veilbox volume file:"},
      {ui_win32::IDC_pbBrowse1, L"Button", BS_PUSHBUTTON, L"...", L"Browse for the volume file"},
      {ui_win32::IDC_rbRandomOptions, L"Button", BS_GROUPBOX, L"Obtain random data from:",
       L"Obtain random data from:"},
      {ui_win32::IDC_rbSwapKeyBlocks, L"Button", BS_AUTORADIOBUTTON, L"&Swap key blocks",
       L"Swap key blocks"},
      {ui_win32::IDC_rbPseudoRandomSecond, L"Button", BS_AUTORADIOBUTTON,
       L"&Replace second block with pseudorandom data",
       L"Replace second block with pseudorandom data"},
      {ui_win32::IDC_rbRandomFromFile, L"Button", BS_AUTORADIOBUTTON,
       L"R&eplace second block with data from file", L"Replace second block with data from file"},
      {ui_win32::IDC_Label2, L"Static", -1, L"&Data filename:", L"Data filename:"},
      {ui_win32::IDC_edRandomFilename, L"Edit", -1, L"", L"Data filename:"},
      {ui_win32::IDC_pbBrowse2, L"Button", BS_PUSHBUTTON, L"...", L"Browse for the data file"},
      {ui_win32::IDC_pbModify, L"Button", BS_DEFPUSHBUTTON, L"&Modify", L"Modify"},
      {ui_win32::IDC_pbClose, L"Button", BS_PUSHBUTTON, L"Close", L"Close"},
      {ui_win32::IDC_lblVersion, L"Static", -1, L"" TEST_VERSION_LABEL, L"" TEST_VERSION_LABEL},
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
    EXPECT_EQ(AccessibleOf(control).name, c.accessibleName);
    // No caption is clipped: its text, in its own font, fits its control.
    if (*c.caption != L'\0' && c.className != std::wstring(L"Edit")) {
      const HDC context = ::GetDC(control);
      const HFONT font = DialogFont(c.id == ui_win32::IDC_Label3);
      const HGDIOBJ old = ::SelectObject(context, font);
      RECT room{};
      ::GetClientRect(control, &room);
      const bool isCheck = c.type == BS_AUTORADIOBUTTON;
      RECT needed{0, 0, room.right - (isCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0), 0};
      ::DrawTextW(context, c.caption, -1, &needed,
                  DT_CALCRECT | (c.id == ui_win32::IDC_Label3 ? DT_WORDBREAK : DT_SINGLELINE));
      ::SelectObject(context, old);
      ::DeleteObject(font);
      ::ReleaseDC(control, context);
      const LONG width = needed.right + (isCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0);
      EXPECT_LE(width, room.right) << "caption wider than its control";
      EXPECT_LE(needed.bottom, room.bottom) << "caption taller than its control";
    }
  }
  // A named button is otherwise what the system makes of a button.
  EXPECT_NE(AccessibleOf(program.Control(ui_win32::IDC_pbBrowse1)).role, 0);
  EXPECT_EQ(AccessibleOf(program.Control(ui_win32::IDC_pbBrowse1)).role,
            AccessibleOf(program.Control(ui_win32::IDC_pbModify)).role);

  EXPECT_EQ(LOWORD(::SendMessageW(program.Main(), DM_GETDEFID, 0, 0)), ui_win32::IDC_pbModify);
  EXPECT_EQ(::SendMessageW(program.Control(ui_win32::IDC_rbSwapKeyBlocks), BM_GETCHECK, 0, 0),
            BST_CHECKED);

  // The tab order of the form; the radio buttons are one stop.
  const int order[] = {ui_win32::IDC_edVolFilename,   ui_win32::IDC_pbBrowse1,
                       ui_win32::IDC_rbSwapKeyBlocks, ui_win32::IDC_edRandomFilename,
                       ui_win32::IDC_pbBrowse2,       ui_win32::IDC_pbModify,
                       ui_win32::IDC_pbClose,         ui_win32::IDC_edVolFilename};
  HWND current = program.Control(order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    current = ::GetNextDlgTabItem(program.Main(), current, FALSE);
    EXPECT_EQ(::GetDlgCtrlID(current), order[i]) << "after " << order[i - 1];
  }
}

// The colour the most pixels other than the background's have.
COLORREF TextColour(const std::map<COLORREF, int>& counts, COLORREF background) {
  COLORREF text = background;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (colour != background && count > most) text = colour, most = count;
  }
  return text;
}

// The colour of a label's text once its paint has reached the screen: the screen is read until
// two reads in a row agree and show text (a loaded machine can take seconds to paint, and a
// read during the paint sees part of it), for up to a minute; the background's colour if never.
COLORREF PaintedTextColour(HWND label, COLORREF background) {
  constexpr int kTextPixels = 40;  // far fewer than either label's text covers
  std::map<COLORREF, int> last;
  COLORREF text = background;
  const bool painted = windowtest::WaitUntil(
      [&] {
        std::map<COLORREF, int> shown = windowtest::ColoursShown(label);
        const bool settled = shown == last;
        last = std::move(shown);
        text = TextColour(last, background);
        return settled && text != background && last[text] >= kTextPixels;
      },
      std::chrono::seconds(60));
  if (!painted) {
    ADD_FAILURE() << "the label's text was not on the screen within a minute; last seen "
                  << last.size() << " colours, most often " << std::hex << text;
  }
  return text;
}

TEST_F(WindowTest, TheWarningIsRedAndLegibleOnTheDialog) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF warning = PaintedTextColour(program.Control(ui_win32::IDC_Label3), background);
  const auto rgb = [](COLORREF c) { return util::Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; };
  EXPECT_GE(util::ContrastRatio(rgb(warning), rgb(background)), util::kMinimumTextContrast)
      << std::hex << warning << " on " << background;
  EXPECT_GT(GetRValue(warning), 2 * GetGValue(warning)) << "not red: " << std::hex << warning;
  EXPECT_EQ(GetGValue(warning), GetBValue(warning)) << "not red: " << std::hex << warning;
  // A caption beside it is drawn in the ordinary text colour.
  EXPECT_EQ(PaintedTextColour(program.Control(ui_win32::IDC_Label1), background),
            ::GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(WindowTest, EscapeEndsTheProgram) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  program.Activate();
  ::PostMessageW(program.Control(ui_win32::IDC_edVolFilename), WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageW(program.Control(ui_win32::IDC_edVolFilename), WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
