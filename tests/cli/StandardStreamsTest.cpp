// The command-line tool started as a careless or hostile script would start it: with standard
// input, output or error closed, with output that cannot be written, and with a signal at its
// question while a backup waits under a temporary name. Nothing it says may land in a volume or
// a backup, and its status tells the truth about what was written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/cli/CliProgram.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/FatFolder.hpp"
#include "tests/support/Process.hpp"

namespace {

using testsupport::Bytes;
using testsupport::ProcessResult;
using testsupport::ReadAll;

const std::string& kProgram = testsupport::CliProgram();

// Runs the program through bash with `redirections` (such as "2>&-") on its command line.
ProcessResult RunRedirected(const std::string& redirections, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/bash", "-c", "\"$0\" \"$@\" " + redirections, kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProcess(argv);
}

// Runs the program with descriptor `fd` (1 or 2) on a pipe whose reader is gone, and SIGPIPE's
// default action, as a shell pipeline would leave them; gives its status (128 + a signal).
int RunIntoClosedPipe(int fd, const std::vector<std::string>& args) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  ::close(ends[0]);
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(ends[1], fd);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using StandardStreamsTest = testsupport::ModifierTest;

// Every way of closing the standard streams, for every command that writes: the volume keeps
// its size and holds exactly the blocks the command writes, and a backup exactly the volume's
// first bytes. The refusals (no terminal to ask on) write nothing at all.
TEST_F(StandardStreamsTest, ClosedStreamsNeverReachTheFiles) {
  const std::string dataFile = MakeFile("data", 2000, 7);
  for (const char* closed : {"0<&-", "1>&-", "2>&-", "0<&- 1>&- 2>&-", "2>&- </dev/null"}) {
    SCOPED_TRACE(closed);
    const std::string volume = MakeFile("v.bxf", 8192, 2);
    const Bytes before = ReadAll(volume);
    const Bytes head = testsupport::Slice(before, 0, keydata::MinimumVolumeSize);
    const std::string backup = dir.File("keys.bak");
    const std::string saved = dir.File("saved.bak");
    ASSERT_EQ(testsupport::RunCli({"backup", volume, saved}).exitCode, 0);

    // Refused without a terminal: nothing may change, whatever it says.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"randomize", volume}, {"from-file", volume, dataFile}, {"restore", volume, saved}}) {
      SCOPED_TRACE(args.front());
      EXPECT_EQ(RunRedirected(closed, args).exitCode, 1);
      EXPECT_EQ(ReadAll(volume), before);
    }
    // Done: the blocks it writes, nothing else, and a backup of the volume's first bytes.
    EXPECT_EQ(RunRedirected(closed, {"swap", "--backup", backup, volume}).exitCode, 0);
    EXPECT_EQ(ReadAll(backup), head);
    Bytes after = ReadAll(volume);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
    EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
    EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
    EXPECT_EQ(RunRedirected(closed, {"restore", "--yes", volume, backup}).exitCode, 0);
    EXPECT_EQ(ReadAll(volume), before);
    std::filesystem::remove(backup);
    EXPECT_EQ(RunRedirected(closed, {"randomize", "--yes", "--backup", backup, volume}).exitCode,
              0);
    EXPECT_EQ(ReadAll(backup), head);
    after = ReadAll(volume);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
    EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
    EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
    EXPECT_EQ(RunRedirected(closed, {"from-file", "--yes", volume, dataFile}).exitCode, 0);
    after = ReadAll(volume);
    EXPECT_EQ(testsupport::SecondBlock(after),
              testsupport::Slice(ReadAll(dataFile), 0, keydata::KeyBlockSize));
    EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
    std::filesystem::remove(backup);
    std::filesystem::remove(saved);
    std::filesystem::remove(volume);
  }
}

// Asked on the terminal with standard output and error closed: the question goes nowhere, the
// answer still counts, and the backup holds the volume's bytes, not the question's.
TEST_F(StandardStreamsTest, QuestionWithClosedOutputStaysOutOfTheBackup) {
  const std::string volume = MakeFile("v.bxf", 8192, 4);
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");
  const ProcessResult result =
      testsupport::RunOnTerminal({"/bin/bash", "-c", "echo ready; exec \"$0\" \"$@\" >&- 2>&-",
                                  kProgram, "randomize", "--backup", backup, volume},
                                 "ready", "YES");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadAll(backup), testsupport::Slice(before, 0, keydata::MinimumVolumeSize));
  const Bytes after = ReadAll(volume);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
  EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
}

// A command that did its work but could not say so ends with status 3, never 1: a script that
// retries on failure would swap the blocks back. A closed pipe is a failed write, not SIGPIPE.
// A command whose output is its work fails with 1.
TEST_F(StandardStreamsTest, DoneButNotSaidIsStatusThree) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const struct {
    const char* redirection;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"2>/dev/full", {"-v", "swap", volume}, 3},
      {"2>/dev/full", {"-v", "backup", volume, dir.File("b1")}, 3},
      {"2>/dev/full", {"-v", "randomize", "--yes", volume}, 3},
      {">/dev/full", {"show", volume}, 1},
      {"2>/dev/full", {"swap", dir.File("missing")}, 1},
      {"2>/dev/full", {"swap"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.redirection) + " " + testing::PrintToString(c.args));
    EXPECT_EQ(RunRedirected(c.redirection, c.args).exitCode, c.status);
  }
  // The swap was done: the first block is the old second.
  EXPECT_EQ(testsupport::FirstBlock(ReadAll(volume)), testsupport::SecondBlock(before));
  const Bytes done = ReadAll(volume);
  EXPECT_EQ(RunIntoClosedPipe(2, {"-v", "swap", volume}), 3) << "141: killed by SIGPIPE";
  EXPECT_EQ(testsupport::FirstBlock(ReadAll(volume)), testsupport::SecondBlock(done));
  EXPECT_EQ(RunIntoClosedPipe(1, {"show", volume}), 1);
}

// Where the backup's folder has no unnamed files (FAT), a signal at the question takes the
// temporary name with it; and the backup is still made there, though FAT keeps no modes.
TEST_F(StandardStreamsTest, SignalAtTheQuestionLeavesNoTemporaryName) {
  const testsupport::FatFolder fat(dir.Path().string());
  if (!fat.Unavailable().empty()) GTEST_SKIP() << fat.Unavailable();
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string pidFile = dir.File("pid");
    const ProcessResult result = testsupport::RunOnTerminal(
        {"/bin/bash", "-c", "echo $$ >\"$0\"; exec \"$@\"", pidFile, kProgram, "randomize",
         "--backup", fat.File("keys.bak"), volume},
        testsupport::kConfirmationPrompt, "", [&] {
          EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fat.Path()),
                                  std::filesystem::directory_iterator()),
                    1)
              << "the temporary name is there while the question waits";
          const Bytes pid = ReadAll(pidFile);
          ::kill(static_cast<pid_t>(std::stol(std::string(pid.begin(), pid.end()))), signal);
        });
    EXPECT_EQ(result.exitCode, 128 + signal);
    EXPECT_TRUE(std::filesystem::is_empty(fat.Path()));
    EXPECT_EQ(ReadAll(volume), before);
  }
  const ProcessResult made = testsupport::RunCli({"backup", volume, fat.File("keys.bak")});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  // Said, since whoever may read that folder may read the backup.
  EXPECT_EQ(made.err.substr(0, made.err.find('(')),
            "Warning: The backup is whole, but its file system keeps no file modes ");
  EXPECT_NE(
      made.err.find("), so it could not be made readable by you alone:\n" + fat.File("keys.bak") +
                    "\nWhoever may read that folder may read the backup.\n"),
      std::string::npos)
      << made.err;
  EXPECT_EQ(ReadAll(fat.File("keys.bak")),
            testsupport::Slice(before, 0, keydata::MinimumVolumeSize));
}

}  // namespace
