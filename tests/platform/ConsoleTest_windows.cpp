// The standard streams on Windows where they are files and pipes: the UTF-8 bytes, with Windows
// line ends on the way out. (Under wine a console can be neither made nor typed into from a
// test, so the UTF-16 side is not tested here.)
#include "platform/WindowsApi.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/Console.hpp"
#include "platform/Utf16.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::StandardStream;

const std::string kName = "n\xc3\xb6 \xe5\x8d\xb7";  // "nö 卷"

// Points one of this process's standard handles elsewhere for the life of the object.
class StandardHandle {
 public:
  StandardHandle(DWORD which, HANDLE handle) : which_(which), saved_(::GetStdHandle(which)) {
    ::SetStdHandle(which_, handle);
  }
  ~StandardHandle() { ::SetStdHandle(which_, saved_); }
  StandardHandle(const StandardHandle&) = delete;
  StandardHandle& operator=(const StandardHandle&) = delete;

 private:
  DWORD which_;
  HANDLE saved_;
};

HANDLE OpenFile(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileW(platform::ToUtf16Lossy(path).c_str(), access, FILE_SHARE_READ, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class ConsoleTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

TEST_F(ConsoleTest, FileGetsUtf8BytesWithWindowsLineEnds) {
  const std::string path = dir.File("out.txt");
  const HANDLE file = OpenFile(path, GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    const StandardHandle output(STD_OUTPUT_HANDLE, file);
    EXPECT_FALSE(platform::WriteStandard(StandardStream::Output, kName + "\n"));
    EXPECT_FALSE(platform::WriteStandard(StandardStream::Output, "kept\r\nlast"));
  }
  ::CloseHandle(file);
  const std::string expected = kName + "\r\nkept\r\nlast";
  EXPECT_EQ(testsupport::ReadAll(path), testsupport::Bytes(expected.begin(), expected.end()));
}

// Lines come as their bytes, without their line ends, one at a time; the last one, unended,
// and then nothing, say that the input ended.
TEST_F(ConsoleTest, FileGivesItsLinesAsTheyAre) {
  const std::string path = dir.File("in.txt");
  const std::string text = kName + "\r\nplain\nlast";
  testsupport::WriteAll(path, testsupport::Bytes(text.begin(), text.end()));
  const HANDLE file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    const StandardHandle input(STD_INPUT_HANDLE, file);
    EXPECT_FALSE(platform::InputIsTerminal());
    const struct {
      std::string line;
      bool ended;
    } expected[] = {{kName, false}, {"plain", false}, {"last", true}, {"", true}};
    for (const auto& [expectedLine, expectedEnd] : expected) {
      std::string line = "stale";
      bool ended = !expectedEnd;
      EXPECT_FALSE(platform::ReadInputLine(line, ended));
      EXPECT_EQ(line, expectedLine);
      EXPECT_EQ(ended, expectedEnd) << expectedLine;
    }
  }
  ::CloseHandle(file);
}

// A pipe whose reader has gone, or no standard handle at all, is an error, never a hang.
TEST_F(ConsoleTest, WriteWithNowhereToGoFails) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  ::CloseHandle(reader);
  {
    const StandardHandle output(STD_OUTPUT_HANDLE, writer);
    EXPECT_EQ(platform::WriteStandard(StandardStream::Output, kName), std::errc::broken_pipe);
  }
  ::CloseHandle(writer);
  {
    const StandardHandle error(STD_ERROR_HANDLE, nullptr);
    EXPECT_EQ(platform::WriteStandard(StandardStream::Error, kName),
              std::errc::bad_file_descriptor);
  }
}

}  // namespace
