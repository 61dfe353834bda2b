// The window as a desktop program: access keys that select at once, F1, the help and version on
// its command line, and the open dialog for any folder typed.
#include "platform/WindowsApi.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "keydata/Layout.hpp"
#include "platform/Utf16.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Process.hpp"
#include "tests/ui_win32/WindowDriver.hpp"
#include "ui_win32/Main_U.rh"
#include "ui_win32/OverwriteQuestion.hpp"

namespace {

using platform::ToUtf16;
using testsupport::Bytes;
using testsupport::ReadAll;
using windowtest::Program;
using windowtest::SendKeys;

// The program's .exe, copied into `folder`, as an installation holds it.
std::string CopyOfProgram(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / "veilbox-keydata-swapper.exe";
  std::filesystem::copy_file(testsupport::ProgramPath(WINDOW_PROGRAM), copy);
  return copy.string();
}

// Text as the edit control shows it: CR LF line ends.
std::wstring WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return ToUtf16(out);
}

class DesktopTest : public testsupport::ModifierTest {};

TEST_F(DesktopTest, AnAccessKeySelectsItsActionAtOnce) {
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("data.dat", keydata::KeyBlockSize, 9);
  const Bytes before = ReadAll(volume);
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  program.Type(ui_win32::IDC_edVolFilename, volume);
  program.Type(ui_win32::IDC_edRandomFilename, data);
  program.Activate();

  // R&eplace ... with data from file, then &Modify, as fast as the keyboard can send them.
  SendKeys({{'E', true}, {'M', true}});
  const HWND question = program.NextDialog();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(windowtest::ReadQuestion(question).answers.count(ui_win32::kOverwriteAnswer), 1u)
      << "Modify ran another action than the one the access key chose";
  program.Answer(question, ui_win32::kOverwriteAnswer);
  ASSERT_EQ(program.Messages(1).size(), 1u);
  Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::SecondBlock(after), ReadAll(data));
  EXPECT_EQ(::SendMessageW(program.Control(ui_win32::IDC_rbRandomFromFile), BM_GETCHECK, 0, 0), BST_CHECKED);

  // &Swap key blocks, then &Modify: a swap, with no question.
  program.Activate();
  SendKeys({{'S', true}, {'M', true}});
  const HWND message = program.NextDialog();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(windowtest::ReadMessage(message).text, L"Finished.");
  program.Answer(message, IDOK);
  const Bytes swapped = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(swapped), testsupport::SecondBlock(after));
  EXPECT_EQ(testsupport::SecondBlock(swapped), testsupport::FirstBlock(after));
}

TEST_F(DesktopTest, F1ShowsTheReadmeBesideTheProgramElseTheSourceTrees) {
  const std::string installedText = "An installed README\nwith two lines, \xC3\xA4 and all.\n";
  const std::filesystem::path installed = dir.Path() / "installed";
  const std::string copy = CopyOfProgram(installed);
  testsupport::WriteAll((installed / "README.TXT").string(),
                        Bytes(installedText.begin(), installedText.end()));
  const Bytes source = ReadAll(testsupport::ProgramPath(SOURCE_README));
  struct Case {
    const char* what;
    std::string program;
    std::wstring expected;
  };
  const Case cases[] = {
      {"run from the build", WINDOW_PROGRAM, WithCrLf(std::string(source.begin(), source.end()))},
      {"installed", copy, WithCrLf(installedText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program program(dir.Path().string(), {}, c.program);
    ASSERT_NE(program.Main(), nullptr);
    program.Activate();
    SendKeys({{VK_F1}});
    const HWND viewer = program.NextDialog();
    ASSERT_NE(viewer, nullptr) << "F1 showed nothing";
    EXPECT_EQ(windowtest::TextOf(viewer), L"README.TXT - Veilbox Key Data Swapper");
    const HWND text = ::GetDlgItem(viewer, ui_win32::IDC_edReadme);
    EXPECT_EQ(windowtest::TextOf(text), c.expected);
    const LONG style = ::GetWindowLongW(text, GWL_STYLE);
    EXPECT_EQ(style & (ES_READONLY | ES_MULTILINE), ES_READONLY | ES_MULTILINE);
    ::SetForegroundWindow(viewer);
    SendKeys({{VK_ESCAPE}});
    EXPECT_TRUE(windowtest::WaitUntil([&] { return !::IsWindow(viewer); }));
    EXPECT_TRUE(::IsWindow(program.Main())) << "Escape in the viewer closed the window";
  }
}

TEST_F(DesktopTest, HelpAndVersionOnTheCommandLineShowInsteadOfTheWindow) {
  const std::wstring usage = L"Usage: veilbox-keydata-swapper [OPTION]";
  struct Case {
    std::wstring argument;
    std::wstring beginning;  // of the box's text
    DWORD status;
  };
  const Case cases[] = {
      {L"/?", usage, 0},
      {L"--help", usage, 0},
      {L"--version", L"veilbox-keydata-swapper 1.0.0.11", 0},
      {L"--frobnicate", L"Unknown argument: --frobnicate\r\n\r\n" + usage, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.argument));
    Program program(dir.Path().string(), {c.argument});
    const HWND box = program.Main();  // the first thing it shows
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(::GetDlgItem(box, ui_win32::IDC_edVolFilename), nullptr) << "the window opened";
    const windowtest::Message message = windowtest::ReadMessage(box);
    EXPECT_EQ(message.title, windowtest::kTitle);
    EXPECT_EQ(message.text.substr(0, c.beginning.size()), c.beginning);
    program.Answer(box, IDOK);
    EXPECT_EQ(program.WaitForExit(), c.status);
  }
}

TEST_F(DesktopTest, BrowseOpensForAnyFolderTyped) {
  // A folder whose path is longer than MAX_PATH, with a volume in it.
  std::wstring deep = dir.Path().wstring();
  while (deep.size() <= MAX_PATH) {
    deep += L"\\" + std::wstring(50, L'f');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  const std::string deepVolume = platform::ToUtf8(deep + L"\\deep.bxf");
  testsupport::WriteAll("\\\\?\\" + deepVolume, Bytes(keydata::MinimumVolumeSize, 1));
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::wstring here = dir.Path().filename().wstring();
  struct Case {
    const char* what;
    std::string typed;
    std::wstring folder;  // as the dialog shows it
    std::wstring name;
  };
  const Case cases[] = {
      {"a folder beyond MAX_PATH", deepVolume, here, L"deep.bxf"},
      {"the same written long", "\\\\?\\" + deepVolume, here, L"deep.bxf"},
      {"a short folder written long", "\\\\?\\" + dir.File("sub\\my.bxf"), L"sub", L"my.bxf"},
      {"a relative name", "my.bxf", here, L"my.bxf"},
  };
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.Type(ui_win32::IDC_edVolFilename, c.typed);
    program.Click(ui_win32::IDC_pbBrowse1);
    const HWND open = program.NextDialog();
    ASSERT_NE(open, nullptr) << "no open dialog";
    EXPECT_EQ(windowtest::FolderShown(open), c.folder);
    EXPECT_EQ(windowtest::TextOf(windowtest::FileNameBox(open)), c.name);
    program.Answer(open, IDCANCEL);
    EXPECT_EQ(windowtest::TextOf(program.Control(ui_win32::IDC_edVolFilename)), ToUtf16(c.typed));
  }
  EXPECT_TRUE(::IsWindow(program.Main()));
}

}  // namespace
