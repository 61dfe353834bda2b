// The standard streams where they are files and pipes: lines read as their bytes, without their
// line ends, CR LF as well as LF; and a write to a pipe whose reader has gone is an error, not
// the end of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Console.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// Puts `fd` in the place of one of this process's standard descriptors for the life of the
// object.
class StandardDescriptor {
 public:
  StandardDescriptor(int which, int fd) : which_(which), saved_(::dup(which)) {
    static_cast<void>(::dup2(fd, which_));
  }
  ~StandardDescriptor() {
    static_cast<void>(::dup2(saved_, which_));
    static_cast<void>(::close(saved_));
  }
  StandardDescriptor(const StandardDescriptor&) = delete;
  StandardDescriptor& operator=(const StandardDescriptor&) = delete;

 private:
  int which_;
  int saved_;
};

class ConsoleTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

// One line at a time, as Windows reads them too; the last one, unended, and then nothing, say
// that the input ended. A CR goes only at a line's end.
TEST_F(ConsoleTest, FileGivesItsLinesWithoutTheirEnds) {
  const std::string path = dir.File("in.txt");
  const std::string text = "YES\r\nplain\na\rb\nlast\r";
  testsupport::WriteAll(path, testsupport::Bytes(text.begin(), text.end()));
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  std::vector<std::pair<std::string, bool>> read;
  {
    const StandardDescriptor input(STDIN_FILENO, file);
    EXPECT_FALSE(platform::InputIsTerminal());
    for (int i = 0; i < 5; ++i) {
      std::string line = "stale";
      bool ended = i % 2 == 0;  // whatever it was before, the read says
      EXPECT_FALSE(platform::ReadInputLine(line, ended));
      read.emplace_back(line, ended);
    }
  }
  static_cast<void>(::close(file));
  const std::vector<std::pair<std::string, bool>> expected = {
      {"YES", false}, {"plain", false}, {"a\rb", false}, {"last", true}, {"", true}};
  EXPECT_EQ(read, expected);
}

TEST_F(ConsoleTest, WriteToAClosedPipeFails) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  static_cast<void>(::close(pipe[0]));
  platform::ReportClosedPipeAsWriteError();
  {
    const StandardDescriptor output(STDOUT_FILENO, pipe[1]);
    EXPECT_EQ(platform::WriteStandard(platform::StandardStream::Output, "gone"),
              std::errc::broken_pipe);
  }
  static_cast<void>(::close(pipe[1]));
  ASSERT_EQ(::sigaction(SIGPIPE, &before, nullptr), 0);
}

}  // namespace
