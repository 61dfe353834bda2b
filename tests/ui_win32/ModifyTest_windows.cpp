// Modify through the real window: each action's bytes and its one message, the question before
// an irreversible write and each of its answers, the backup it may make, and messages that say
// why a run failed.
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "keydata/Layout.hpp"
#include "platform/Utf16.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/ui_win32/WindowDriver.hpp"
#include "ui_win32/Main_U.rh"
#include "ui_win32/OverwriteQuestion.hpp"

namespace {

using platform::ToUtf16Lossy;
using testsupport::Bytes;
using testsupport::FirstBlock;
using testsupport::OutsideKeyBlocks;
using testsupport::ReadAll;
using testsupport::SecondBlock;
using windowtest::Message;
using windowtest::Program;
using windowtest::Question;

// The whole message of a plain run, and the first line of the message after a run that made a
// backup.
const std::wstring kFinished = L"Finished.";

// A path without controls of its own as the boxes show it: between U+2068 FIRST STRONG ISOLATE
// and U+2069 POP DIRECTIONAL ISOLATE.
std::wstring Isolated(const std::wstring& path) { return L"\u2068" + path + L"\u2069"; }

// Gives each test a fresh volume and data file, together with the steps that most of them start
// with.
class ModifyTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    // Two key blocks long, so that a test can show that only the first block of the file is used.
    data = MakeFile("data.dat", 2 * keydata::KeyBlockSize, 7);
    before = ReadAll(volume);
  }

  // Starts a run of `action` on the volume and returns the question it asks, if any.
  HWND Start(Program& program, int action) {
    // The order matters: the texts and the radio button are set by sent messages, which return
    // once the window has handled them, while Modify is posted. The run therefore finds everything
    // in place, and this thread does not block while the run's dialog is open.
    program.Type(ui_win32::IDC_edVolFilename, volume);
    program.Type(ui_win32::IDC_edRandomFilename, data);
    ::SendMessageW(program.Control(action), BM_CLICK, 0, 0);
    program.Click(ui_win32::IDC_pbModify);
    // For an action that asks nothing this is already its closing message, so callers have to know
    // which one to expect.
    return program.NextDialog();
  }

  // Starts a run of `action`, answers its question with Back Up and Overwrite..., and returns
  // the save dialog that follows; null when the question or the dialog did not come.
  HWND StartBackup(Program& program, int action) {
    const HWND question = Start(program, action);
    if (question == nullptr) return nullptr;
    // Answer waits until the question is gone. Otherwise NextDialog could find the same question
    // again and return it as the save dialog.
    program.Answer(question, ui_win32::kBackUpAndOverwriteAnswer);
    return program.NextDialog();
  }

  // The path Start types in; a test may point it at another volume before calling Start.
  std::string volume;
  std::string data;
  // The volume's bytes as made, the baseline for what a run changed and for putting the volume
  // back.
  Bytes before;
};

TEST_F(ModifyTest, EachActionWritesWhatItSaysAndFinishes) {
  const Bytes dataBytes = ReadAll(data);
  struct Case {
    int action;
    bool asks;  // irreversible: the question comes first
    std::function<void(const Bytes& after)> check;
  };
  // The checks capture by reference and run inside this test, so `before` and `dataBytes` outlive
  // them.
  const Case cases[] = {
      {ui_win32::IDC_rbSwapKeyBlocks, false,
       [&](const Bytes& after) {
         EXPECT_EQ(FirstBlock(after), SecondBlock(before));
         EXPECT_EQ(SecondBlock(after), FirstBlock(before));
       }},
      {ui_win32::IDC_rbPseudoRandomSecond, true,
       [&](const Bytes& after) {
         EXPECT_EQ(FirstBlock(after), FirstBlock(before));
         EXPECT_NE(SecondBlock(after), SecondBlock(before));
         // A block of zeros would also differ from the old one, so it is ruled out separately.
         EXPECT_NE(SecondBlock(after), Bytes(keydata::KeyBlockSize, 0));
       }},
      {ui_win32::IDC_rbRandomFromFile, true,
       [&](const Bytes& after) {
         EXPECT_EQ(FirstBlock(after), FirstBlock(before));
         EXPECT_EQ(SecondBlock(after), testsupport::Slice(dataBytes, 0, keydata::KeyBlockSize));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Every case starts from the same bytes; without this, a later case would be compared with
    // what the case before it had written.
    testsupport::WriteAll(volume, before);
    Program program(dir.Path().string());
    ASSERT_NE(program.Main(), nullptr);
    const HWND shown = Start(program, c.action);
    ASSERT_NE(shown, nullptr);
    std::vector<Message> messages;
    if (c.asks) {
      ASSERT_EQ(windowtest::ReadQuestion(shown).answers.count(ui_win32::kOverwriteAnswer), 1u);
      program.Answer(shown, ui_win32::kOverwriteAnswer);
      messages = program.Messages(1);
    } else {
      // With no question asked, the dialog already found is the closing message. It has to be read
      // before it is answered, because the answer destroys it.
      messages.push_back(windowtest::ReadMessage(shown));
      program.Answer(shown, IDOK);
      // Any further box is added to the list, so the count below catches a second message here
      // just as it does for the actions that ask.
      const std::vector<Message> more = program.Messages(0);
      messages.insert(messages.end(), more.begin(), more.end());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kFinished);
    EXPECT_EQ(messages[0].icon, windowtest::MessageIcon::Information);
    const Bytes after = ReadAll(volume);
    c.check(after);
    // The checks above look at the key blocks alone; this one covers the rest of the volume.
    EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));
  }
}

TEST_F(ModifyTest, TheQuestionNamesTheVolumeAndDefaultsToCancel) {
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  const HWND dialog = Start(program, ui_win32::IDC_rbPseudoRandomSecond);
  ASSERT_NE(dialog, nullptr);
  const Question question = windowtest::ReadQuestion(dialog);
  EXPECT_EQ(question.title, windowtest::kTitle);
  EXPECT_EQ(question.text, L"The second key block of\r\n" + Isolated(ToUtf16Lossy(volume)) +
                               L"\r\nwill be overwritten. This cannot be undone.");
  // The maps are compared whole, so an additional button, a changed label or a missing access key
  // fails the test.
  const std::map<int, std::wstring> answers = {
      {ui_win32::kBackUpAndOverwriteAnswer, L"&Back Up and Overwrite\u2026"},
      {ui_win32::kOverwriteAnswer, L"&Overwrite"},
      {IDCANCEL, L"Cancel"},
  };
  EXPECT_EQ(question.answers, answers);
  EXPECT_EQ(question.defaultAnswer, IDCANCEL);
  // Modal: the window takes no clicks meanwhile, not even those posted to it by a program.
  EXPECT_FALSE(::IsWindowEnabled(program.Main()));
  // Disabling a window stops mouse and keyboard input, but a posted WM_COMMAND still arrives. The
  // window therefore has to ignore both of these itself: the first would start another run, the
  // second would close it while the question is open.
  program.Click(ui_win32::IDC_pbModify);
  program.Click(ui_win32::IDC_pbClose);
  program.Answer(dialog, IDCANCEL);
  EXPECT_TRUE(program.Messages(0).empty()) << "a second run was started on the held volume";
  EXPECT_TRUE(::IsWindow(program.Main()));
}

TEST_F(ModifyTest, EveryWayOfCancellingWritesNothing) {
  struct Case {
    const char* what;
    // Does one way of cancelling and may return before the question has gone; the loop below waits
    // for that.
    std::function<void(Program& program, HWND question)> answer;
  };
  const Case cases[] = {
      {"Cancel", [](Program& p, HWND q) { p.Answer(q, IDCANCEL); }},
      {"Escape",
       [](Program&, HWND q) {
         ::SetForegroundWindow(q);
         // Keys go to the foreground window, which is why the question is brought there first.
         windowtest::SendKeys({{VK_ESCAPE}});
       }},
      {"Enter, on the default answer",
       [](Program&, HWND q) {
         ::SetForegroundWindow(q);
         windowtest::SendKeys({{VK_RETURN}});
       }},
      {"the close box", [](Program&, HWND q) { ::PostMessageW(q, WM_CLOSE, 0, 0); }},
      {"the save dialog cancelled",
       [](Program& p, HWND q) {
         p.Answer(q, ui_win32::kBackUpAndOverwriteAnswer);
         const HWND save = p.NextDialog();
         // Inside a lambda a failed ASSERT leaves only the lambda; the checks after the call still
         // run.
         ASSERT_NE(save, nullptr);
         p.Answer(save, IDCANCEL);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program program(dir.Path().string());
    ASSERT_NE(program.Main(), nullptr);
    const HWND question = Start(program, ui_win32::IDC_rbRandomFromFile);
    ASSERT_NE(question, nullptr);
    c.answer(program, question);
    // The keys and the WM_CLOSE are handled later by the other process, so the files are looked at
    // only after the question has closed.
    EXPECT_TRUE(windowtest::WaitUntil([&] { return !::IsWindow(question); }));
    EXPECT_TRUE(program.Messages(0).empty()) << "a cancelled run says nothing";
    EXPECT_EQ(ReadAll(volume), before);
    // The two entries are the volume and the data file from SetUp; a backup or a temporary file
    // left in the folder would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
        << "a file was left behind";
  }
}

// The save dialog starts in the volume's folder with the volume's name and .keys offered. Beyond
// MAX_PATH, where wine's dialog faults, it starts in the user's documents instead, never in the
// program's folder; the backup is made where the user chose.
TEST_F(ModifyTest, BackUpAndOverwriteKeepsTheBlocksInAFileOfTheUsersChoice) {
  std::wstring deep = dir.Path().wstring();
  while (deep.size() <= MAX_PATH) {
    deep += L"\\" + std::wstring(50, L'g');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  // The real documents folder of the user, outside the test's own folder. A backup made there is
  // not removed along with the test's files, so the test deletes it itself.
  wchar_t documents[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(
      ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));
  struct Case {
    const char* what;
    std::string volume;
    std::wstring folderShown;
    std::wstring offered;
    std::string backup;
  };
  const Case cases[] = {
      {"beside the volume", volume, dir.Path().filename().wstring(), L"volume.bxf.keys",
       dir.File("volume.bxf.keys")},
      {"a volume beyond MAX_PATH", platform::ToUtf8(deep + L"\\deep.bxf"), L"Documents",
       L"deep.bxf.keys", platform::ToUtf8(std::wstring(documents) + L"\\deep.bxf.keys")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start types this member, so it has to be set before StartBackup. The table keeps its own
    // copies of the paths and is not affected.
    volume = c.volume;
    // The prefix makes the one call work for both lengths of path. It creates the deep volume and
    // rewrites the short one with the original bytes.
    testsupport::WriteAll("\\\\?\\" + volume, before);
    // A backup left by a run that was broken off would make the name taken, and the program
    // refuses taken names. Removing a file that is not there is no error.
    std::filesystem::remove(std::filesystem::u8path(c.backup));
    Program program(dir.Path().string());
    ASSERT_NE(program.Main(), nullptr);
    const HWND save = StartBackup(program, ui_win32::IDC_rbPseudoRandomSecond);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(windowtest::TextOf(save), L"Back Up the Key Blocks");
    EXPECT_EQ(windowtest::FolderShown(save), c.folderShown);
    EXPECT_EQ(windowtest::TextOf(windowtest::FileNameBox(save)), c.offered);
    // The offered name is accepted unchanged, so `backup` has to be the folder shown plus the name
    // offered.
    program.Answer(save, IDOK);
    const std::vector<Message> messages = program.Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    // Where the backup is, beneath Finished., as the Qt window says it.
    EXPECT_EQ(messages[0].text, kFinished + L"\r\nThe key blocks as they were are saved in:\r\n" +
                                    Isolated(ToUtf16Lossy(c.backup)));
    // The backup holds the start of the volume as it was before the write, not the bytes written
    // by this run.
    EXPECT_EQ(ReadAll(c.backup), testsupport::Slice(before, 0, keydata::BackupSize));
    // Making a backup must not replace the overwrite itself: the second block has to have changed
    // too.
    EXPECT_NE(SecondBlock(ReadAll("\\\\?\\" + volume)), SecondBlock(before));
  }
  std::filesystem::remove(std::filesystem::u8path(cases[1].backup));
}

TEST_F(ModifyTest, ABackupNameThatIsTakenIsRefusedAndNothingWritten) {
  const std::string taken = MakeFile("taken.keys", 100, 3);
  const Bytes takenBefore = ReadAll(taken);
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  const HWND save = StartBackup(program, ui_win32::IDC_rbRandomFromFile);
  // The name is typed without a folder and so refers to the one the dialog shows, the volume's,
  // where the taken file lies.
  ASSERT_NE(save, nullptr);
  ::SendMessageW(windowtest::FileNameBox(save), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"taken.keys"));
  program.Answer(save, IDOK);
  // No question whether to replace it: the run refuses it, with the backup's own message.
  const std::vector<Message> messages = program.Messages(1);
  ASSERT_EQ(messages.size(), 1u);
  // The reason is taken from the same error code at run time, so the test does not depend on how
  // the library words it.
  EXPECT_EQ(messages[0].text,
            L"Unable to create backup file:\r\n" + Isolated(ToUtf16Lossy(taken)) + L"\r\n\r\n" +
                ToUtf16Lossy(std::make_error_code(std::errc::file_exists).message()));
  EXPECT_EQ(ReadAll(taken), takenBefore);
  // The backup comes before the overwrite, so when it is refused the volume has to keep every
  // byte.
  EXPECT_EQ(ReadAll(volume), before);
}

TEST_F(ModifyTest, AFailureSaysWhyBeneathItsMessage) {
  const std::string missing = dir.File("missing.dat");
  const std::wstring evil = (dir.Path() / L"evil\u202Efdp.bxf").wstring();
  struct Case {
    const char* what;
    std::string volume;
    std::string data;
    std::wstring message;
  };
  // The first four cases name no data file either, yet their message is about the volume: it is
  // examined first. The last two use a good volume, so that the run gets as far as the data file.
  const Case cases[] = {
      {"no volume named", "", "", L"No volume file named"},
      {"a folder", dir.Path().string(), "",
       L"\"" + Isolated(dir.Path().wstring()) + L"\" is a folder, not a volume file"},
      {"nothing there", missing, "",
       L"Volume file \"" + Isolated(ToUtf16Lossy(missing)) + L"\" does not exist"},
      // An override in the name is closed within the path's isolate, before the words after it.
      {"an override in the name", platform::ToUtf8(evil), "",
       L"Volume file \"\u2068" + evil + L"\u202C\u2069\" does not exist"},
      {"no data file named", volume, "",
       L"Unable to open file containing random data:\r\n(no file named)\r\n\r\n" +
           ToUtf16Lossy(std::make_error_code(std::errc::no_such_file_or_directory).message())},
      {"a missing data file", volume, missing,
       L"Unable to open file containing random data:\r\n" + Isolated(ToUtf16Lossy(missing)) +
           L"\r\n\r\n" +
           ToUtf16Lossy(std::make_error_code(std::errc::no_such_file_or_directory).message())},
  };
  // One window runs all the cases, so a failed run also has to leave it ready for the next.
  Program program(dir.Path().string());
  ASSERT_NE(program.Main(), nullptr);
  ::SendMessageW(program.Control(ui_win32::IDC_rbRandomFromFile), BM_CLICK, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the text replaces what the box held, so an empty string clears the path left by the
    // case before.
    program.Type(ui_win32::IDC_edVolFilename, c.volume);
    program.Type(ui_win32::IDC_edRandomFilename, c.data);
    program.Click(ui_win32::IDC_pbModify);
    const std::vector<Message> messages = program.Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].title, windowtest::kTitle);
    EXPECT_EQ(messages[0].icon, windowtest::MessageIcon::Error);
    EXPECT_EQ(messages[0].buttons, 1);
  }
  EXPECT_EQ(ReadAll(volume), before);
}

}  // namespace
