// The window as a desktop program: access keys that select at once, F1, the help and version on
// its command line, and the open dialog for any folder typed.
#include "platform/WindowsApi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

using platform::ToUtf16Lossy;
using testsupport::Bytes;
using testsupport::ReadAll;
using windowtest::Program;
using windowtest::SendKeys;

// The program's .exe, copied into `folder`, as an installation holds it.
std::string CopyOfProgram(const std::filesystem::path& folder) {
  // An existing folder is accepted here, but copy_file with its default options throws when the
  // copy is already there, so each folder can take one call only.
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / "veilbox-keydata-swapper.exe";
  std::filesystem::copy_file(testsupport::ProgramPath(WINDOW_PROGRAM), copy);
  return copy.string();
}

// Text as the edit control shows it: CR LF line ends.
std::wstring WithCrLf(const std::string& text) {
  // The text is still UTF-8 here; CR and LF never occur inside a multi-byte sequence, so going
  // byte by byte is enough. "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is, because `out`
  // already ends in '\r' when the '\n' arrives.
  std::string out;
  for (const char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return ToUtf16Lossy(out);
}

// Adds nothing to the shared fixture: the temporary folder and the helpers that make volumes and
// files come from the base, and the name only groups these tests.
class DesktopTest : public testsupport::ModifierTest {};

TEST_F(DesktopTest, AnAccessKeySelectsItsActionAtOnce) {
  const std::string volume = MakeVolume();
  // The file is exactly one key block long, so the whole of it can be compared with the second
  // block afterwards.
  const std::string data = MakeFile("data.dat", keydata::KeyBlockSize, 9);
  const Bytes before = ReadAll(volume);
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  program.Type(ui_win32::IDC_edVolFilename, volume);
  program.Type(ui_win32::IDC_edRandomFilename, data);
  // SendKeys names no window: its keys go to whatever is in the foreground, so the window has to
  // be brought there first.
  program.Activate();

  // R&eplace ... with data from file, then &Modify, as fast as the keyboard can send them.
  SendKeys({{'E', true}, {'M', true}});
  const HWND question = program.NextDialog();
  ASSERT_NE(question, nullptr);
  // Only the overwrite question has this answer. Had Modify run before the access key took effect,
  // another dialog could come up here, and the count would be 0.
  EXPECT_EQ(windowtest::ReadQuestion(question).answers.count(ui_win32::kOverwriteAnswer), 1u)
      << "Modify ran another action than the one the access key chose";
  program.Answer(question, ui_win32::kOverwriteAnswer);
  ASSERT_EQ(program.Messages(1).size(), 1u);
  // Read only once the closing message has been taken, when the run is over. These bytes are also
  // what the swap below starts from.
  Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::SecondBlock(after), ReadAll(data));
  EXPECT_EQ(::SendMessageW(program.Control(ui_win32::IDC_rbRandomFromFile), BM_GETCHECK, 0, 0),
            BST_CHECKED);

  // &Swap key blocks, then &Modify: a swap, with no question.
  program.Activate();
  SendKeys({{'S', true}, {'M', true}});
  const HWND message = program.NextDialog();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(windowtest::ReadMessage(message).text, L"Finished.");
  program.Answer(message, IDOK);
  const Bytes swapped = ReadAll(volume);
  // Compared crosswise with `after`, not with the volume as first made, since the swap works on
  // what the first run left.
  EXPECT_EQ(testsupport::FirstBlock(swapped), testsupport::SecondBlock(after));
  EXPECT_EQ(testsupport::SecondBlock(swapped), testsupport::FirstBlock(after));
}

// Two programs go through the same steps: the built one, expected to show the source README, and a
// copy in a folder of its own with a different README.TXT, which shows that the text comes from
// beside the running .exe.
TEST_F(DesktopTest, F1ShowsTheReadmeBesideTheProgram) {
  // Bare LF line ends and a letter of two UTF-8 bytes: the viewer has to convert both to match the
  // expected text.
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
    // NextDialog finds only dialogs owned by the main window, so this also requires the viewer to
    // be owned by it.
    const HWND viewer = program.NextDialog();
    ASSERT_NE(viewer, nullptr) << "F1 showed nothing";
    EXPECT_EQ(windowtest::TextOf(viewer), L"README.TXT - Veilbox Key Data Swapper");
    const HWND text = ::GetDlgItem(viewer, ui_win32::IDC_edReadme);
    EXPECT_EQ(windowtest::TextOf(text), c.expected);
    const LONG style = ::GetWindowLongW(text, GWL_STYLE);
    // Compared with the whole mask, since a test for nonzero would pass with just one of the two
    // styles set.
    EXPECT_EQ(style & (ES_READONLY | ES_MULTILINE), ES_READONLY | ES_MULTILINE);

    // Beside the window, on the screen, and both usable: the window takes clicks and keys.
    RECT shown{};
    RECT main{};
    RECT both{};
    ::GetWindowRect(viewer, &shown);
    ::GetWindowRect(program.Main(), &main);
    // IntersectRect returns FALSE for rectangles that have no area in common; two that merely
    // touch along an edge pass.
    EXPECT_FALSE(::IntersectRect(&both, &shown, &main)) << "the viewer covers the window";
    EXPECT_GE(shown.left, 0);
    EXPECT_LE(shown.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(::IsWindowEnabled(program.Main())) << "the viewer is modal";
    // The viewer stays open and has the same owner as the coming message box. Unless it is passed
    // over, NextDialog would return it again in place of the message.
    program.Beside(viewer);
    program.Type(ui_win32::IDC_edVolFilename, "typed meanwhile");
    program.Click(ui_win32::IDC_pbModify);
    const std::vector<windowtest::Message> shownMeanwhile = program.Messages(1);
    ASSERT_EQ(shownMeanwhile.size(), 1u);
    // The path appears as it was typed, not made full, between the two isolate characters.
    EXPECT_EQ(shownMeanwhile[0].text,
              L"Volume file \"\u2068typed meanwhile\u2069\" does not exist");
    EXPECT_TRUE(::IsWindow(viewer));

    // Resizable: the text grows with it.
    EXPECT_NE(::GetWindowLongW(viewer, GWL_STYLE) & WS_THICKFRAME, 0);
    // Client rectangles start at 0,0, so right and bottom are the width and the height. The viewer
    // is made 100 narrower and 50 taller; its borders keep their size, so the text control has to
    // change by exactly these amounts. Opposite signs keep the two directions from being mistaken
    // for each other.
    RECT before{};
    ::GetClientRect(text, &before);
    ::SetWindowPos(viewer, nullptr, 0, 0, shown.right - shown.left - 100,
                   shown.bottom - shown.top + 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT after{};
    ::GetClientRect(text, &after);
    EXPECT_EQ(after.right, before.right - 100);
    EXPECT_EQ(after.bottom, before.bottom + 50);

    // F1 again: the same viewer, brought forward.
    program.Activate();
    SendKeys({{VK_F1}});
    // The viewer is raised by another process some time after the key was sent, so the state is
    // polled instead of being tested once.
    EXPECT_TRUE(windowtest::WaitUntil([&] { return ::GetForegroundWindow() == viewer; }));
    ::SetForegroundWindow(viewer);
    SendKeys({{VK_ESCAPE}});
    // The viewer has to be gone before the main window is looked at, or a window that closes
    // together with it could still be found alive.
    EXPECT_TRUE(windowtest::WaitUntil([&] { return !::IsWindow(viewer); }));
    EXPECT_TRUE(::IsWindow(program.Main())) << "Escape in the viewer closed the window";
  }
}

TEST_F(DesktopTest, HelpAndVersionOnTheCommandLineShowInsteadOfTheWindow) {
  const std::wstring usage = L"Usage:\r\nveilbox-keydata-swapper [OPTION] [VOLUME]\r\n";
  struct Case {
    std::wstring argument;
    std::wstring beginning;  // of the box's text
    DWORD status;
  };
  // In the last case the argument holds an override, U+202E. The message closes it with U+202C
  // before the isolate ends, so that it cannot reorder the usage text that follows.
  const Case cases[] = {
      {L"/?", usage, 0},
      {L"--help", usage, 0},
      {L"--version", L"veilbox-keydata-swapper " TEST_VERSION, 0},
      {L"--frobnicate", L"Unknown argument: \u2068--frobnicate\u2069\r\n\r\n" + usage, 2},
      {L"--x\u202Ey", L"Unknown argument: \u2068--x\u202Ey\u202C\u2069\r\n\r\n" + usage, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.argument));
    Program program(dir.Path().string(), {c.argument});
    const HWND box = program.Main();  // the first thing it shows
    ASSERT_NE(box, nullptr);
    // A message box and the program's window share the dialog class, so Main() returns whichever
    // comes first. The volume box exists only in the window, and its absence tells the two apart.
    EXPECT_EQ(::GetDlgItem(box, ui_win32::IDC_edVolFilename), nullptr) << "the window opened";
    const windowtest::Message message = windowtest::ReadMessage(box);
    EXPECT_EQ(message.title, windowtest::kTitle);
    // Only the beginning is compared, which leaves the option list below the usage line free to
    // change.
    EXPECT_EQ(message.text.substr(0, c.beginning.size()), c.beginning);
    EXPECT_EQ(windowtest::LineTooWide(box), L"") << "a line the box wraps";
    program.Answer(box, IDOK);
    // A program that does not end in time gives 999 here, which matches none of the expected
    // statuses.
    EXPECT_EQ(program.WaitForExit(), c.status);
  }
}

TEST_F(DesktopTest, BrowseOpensForAnyFolderTyped) {
  // A folder whose path is longer than MAX_PATH, with a volume in it.
  std::wstring deep = dir.Path().wstring();
  // Each pass adds 51 characters, a backslash and 50 letters. From a path of 60 the lengths are
  // 111, 162, 213 and 264, so four folders are made before the path exceeds the 260 of MAX_PATH.
  while (deep.size() <= MAX_PATH) {
    deep += L"\\" + std::wstring(50, L'f');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  const std::string deepVolume = platform::ToUtf8(deep + L"\\deep.bxf");
  testsupport::WriteAll("\\\\?\\" + deepVolume, Bytes(keydata::MinimumVolumeSize, 1));
  // Several cases and the file chosen at the end need this folder.
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::wstring here = dir.Path().filename().wstring();
  std::string slashed = dir.Path().string();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  struct Case {
    const char* what;
    std::string typed;
    std::wstring folder;  // as the dialog shows it
    std::wstring name;
  };
  const Case cases[] = {
      // Beyond MAX_PATH the dialog faults under wine: it is not started there.
      {"a folder beyond MAX_PATH", deepVolume, L"Documents", L"deep.bxf"},
      {"the same written long", "\\\\?\\" + deepVolume, L"Documents", L"deep.bxf"},
      {"a short folder written long", "\\\\?\\" + dir.File("sub\\my.bxf"), L"sub", L"my.bxf"},
      {"a name alone, from the current folder as Modify takes it", "my.bxf", here, L"my.bxf"},
      {"slashes", slashed + "/sub/my.bxf", L"sub", L"my.bxf"},
      {"nothing: the user's documents, not the program's folder", "", L"Documents", L""},
  };
  // One window serves all the cases. The empty name comes last, after five cancelled dialogs, so
  // its expected Documents also shows that a cancelled dialog does not count as the folder last
  // used.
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
    // Cancelling has to leave the typed text exactly as it was, slashes and prefix included.
    EXPECT_EQ(windowtest::TextOf(program.Control(ui_win32::IDC_edVolFilename)),
              ToUtf16Lossy(c.typed));
  }

  // A file chosen: an empty box then starts where that one was.
  const std::string chosen = MakeFile("sub\\chosen.bxf", keydata::MinimumVolumeSize, 2);
  program.Type(ui_win32::IDC_edVolFilename, chosen);
  program.Click(ui_win32::IDC_pbBrowse1);
  const HWND open = program.NextDialog();
  ASSERT_NE(open, nullptr);
  // The dialog opened with the typed file as its name, so OK alone chooses it.
  program.Answer(open, IDOK);
  EXPECT_EQ(windowtest::TextOf(program.Control(ui_win32::IDC_edVolFilename)), ToUtf16Lossy(chosen));
  program.Type(ui_win32::IDC_edRandomFilename, "");
  // This is the button of the other box: the folder last used is shared between the two.
  program.Click(ui_win32::IDC_pbBrowse2);
  const HWND data = program.NextDialog();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(windowtest::FolderShown(data), L"sub") << "not the folder last used";
  program.Answer(data, IDCANCEL);
  EXPECT_TRUE(::IsWindow(program.Main()));
}

TEST_F(DesktopTest, AVolumeNamedOnTheCommandLineIsPutInTheBoxAndNothingMore) {
  const std::string volume = MakeFile("my volume.bxf", keydata::MinimumVolumeSize, 4);
  const Bytes before = ReadAll(volume);
  const std::wstring wide = ToUtf16Lossy(volume);
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    std::wstring shown;
  };
  // Program joins the arguments with spaces and adds no quotes, so a path with a space has to
  // bring its own or it would arrive as two arguments. The relative name resolves because the
  // program is started in the test's folder.
  const Case cases[] = {
      {"as a drop on the icon passes it", {L"\"" + wide + L"\""}, wide},
      {"relative, made full", {L"\"my volume.bxf\""}, wide},
      {"after --", {L"--", L"\"" + wide + L"\""}, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program program(dir.Path().string(), c.arguments);
    ASSERT_NE(program.Main(), nullptr);
    EXPECT_NE(::GetDlgItem(program.Main(), ui_win32::IDC_edVolFilename), nullptr);
    EXPECT_EQ(windowtest::TextOf(program.Control(ui_win32::IDC_edVolFilename)), c.shown);
    // With 0 expected, Messages just waits a moment and reports a dialog that turned up, so an
    // empty result means that nothing ran.
    EXPECT_TRUE(program.Messages(0).empty()) << "it ran something";
  }
  EXPECT_EQ(ReadAll(volume), before);

  // Two volumes: the box holds one, and which one was meant is not guessed.
  Program program(dir.Path().string(), {L"\"" + wide + L"\"", L"other.bxf"});
  const HWND box = program.Main();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(::GetDlgItem(box, ui_win32::IDC_edVolFilename), nullptr) << "the window opened";
  const windowtest::Message message = windowtest::ReadMessage(box);
  // The first path is accepted as the volume and the second is reported, by name, as the argument
  // that is not understood.
  const std::wstring unknown = L"Unknown argument: \u2068other.bxf\u2069\r\n\r\nUsage:";
  EXPECT_EQ(message.text.substr(0, unknown.size()), unknown);
  EXPECT_EQ(message.icon, windowtest::MessageIcon::Error);
  program.Answer(box, IDOK);
  EXPECT_EQ(program.WaitForExit(), 2u);
}

}  // namespace
