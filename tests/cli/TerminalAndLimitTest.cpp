// The command-line tool as a careful, hostile user meets it on Linux: names that would act on
// the terminal, output that cannot be written, a file size limit, a second run while the
// question waits, and answers that are not quite YES.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliProgram.hpp"

namespace {

using namespace testsupport::cli;

// Runs the program through bash (whose ulimit -f counts 1024-byte blocks), so a limit or a
// redirection can be set first.
ProcessResult RunInShell(const std::string& setup, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/bash", "-c", setup + " \"$0\" \"$@\"", kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProcess(argv);
}

using TerminalAndLimitTest = CliTest;

// A name's control characters reach the terminal quoted in the question and in the refusal as
// in every message (TerminalTextTest has the messages); these names read alike in every locale.
TEST_F(TerminalAndLimitTest, QuestionAndRefusalQuoteTheName) {
  const struct {
    std::string name;
    std::string shown;  // @ stands for the folder and its slash
  } cases[] = {
      {"a\x1b]0;PWNED\a", "'@a'$'\\033'']0;PWNED'$'\\a'"},
      {"x\x1b[2K\rother.bxf", "'@x'$'\\033''[2K'$'\\r''other.bxf'"},
      {"two\nlines", "'@two'$'\\n''lines'"},
      {"plain.bxf", "@plain.bxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string shown = c.shown;
    shown.replace(shown.find('@'), 1, dir.Path().string() + "/");
    const std::string volume = MakeFile(c.name, keydata::MinimumVolumeSize, 2);
    const ProcessResult result =
        testsupport::RunOnTerminal({kProgram, "randomize", volume}, kPrompt, "no");
    EXPECT_NE(result.out.find("Overwrite the second key block of " + shown + kPrompt),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Not confirmed: " + shown + " was left unchanged."),
              std::string::npos)
        << result.out;
    std::filesystem::remove(volume);
  }
}

// What the program had to say did not reach the reader: that is a failure.
TEST_F(TerminalAndLimitTest, FailedWritesOfOutputEndWithStatusOne) {
  const std::string volume = MakeVolume();
  ProcessResult result = RunInShell("exec >/dev/full;", {"show", volume});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "veilbox-keydata: write error: No space left on device\n");
  EXPECT_EQ(RunInShell("exec >/dev/full;", {"--help"}).exitCode, 1);
  EXPECT_EQ(RunInShell("exec 2>/dev/full;", {"-v", "swap", volume}).exitCode, 3);
  EXPECT_EQ(RunInShell("", {"show", volume}).exitCode, 0);
}

// A file size limit below the end of the second key block would cut a write short halfway
// through a block: the run is refused before its first write, with the reason.
TEST_F(TerminalAndLimitTest, FileSizeLimitIsRefusedBeforeAnythingIsWritten) {
  const std::string volume = MakeVolume(8192);
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");
  const std::string reason =
      "the file size limit of this process is below the end of the second key block\n";
  for (const char* blocks : {"1", "7"}) {
    SCOPED_TRACE(std::string("ulimit -f ") + blocks);
    const std::string limit = std::string("ulimit -f ") + blocks + ";";
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"swap", volume},
                                               {"randomize", "--yes", volume},
                                               {"swap", "--backup", backup, volume}}) {
      const ProcessResult result = RunInShell(limit, args);
      EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(args);
      EXPECT_EQ(result.err, texts::Printed(texts::kWriteVolume, volume) + reason);
    }
    const ProcessResult result = RunInShell(limit, {"backup", volume, backup});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, texts::Printed(texts::kWriteBackup, backup) + reason);
    EXPECT_EQ(ReadAll(volume), before);
    EXPECT_FALSE(std::filesystem::exists(backup));
  }
  // At the limit's edge the run goes through.
  EXPECT_EQ(RunInShell("ulimit -f 8;", {"swap", volume}).exitCode, 0);
  EXPECT_EQ(FirstBlock(ReadAll(volume)), SecondBlock(before));
}

// The volume stays held while the question waits: what the user confirms is what is written.
TEST_F(TerminalAndLimitTest, TheQuestionHoldsTheVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  ProcessResult second;
  const ProcessResult first =
      testsupport::RunOnTerminal({kProgram, "randomize", volume}, kPrompt, "YES", [&] {
        second = RunCli({"swap", volume});
      });
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err, texts::Printed(texts::kOpenVolume, volume) + "in use by another program\n");
  EXPECT_EQ(first.exitCode, 0) << first.out;
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(FirstBlock(after), FirstBlock(before));  // not swapped in between
  EXPECT_NE(SecondBlock(after), SecondBlock(before));
}

// Only YES confirms; an answer near it is a no, and nothing is written.
TEST_F(TerminalAndLimitTest, OnlyTheExactAnswerConfirms) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");
  for (const char* answer : {"yes", "Yes", "YES ", " YES", "Y", ""}) {
    SCOPED_TRACE(std::string("answer '") + answer + "'");
    const ProcessResult result = testsupport::RunOnTerminal(
        {kProgram, "randomize", "--backup", backup, volume}, kPrompt, answer);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("Not confirmed: " + volume + " was left unchanged."),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ReadAll(volume), before);
    EXPECT_FALSE(std::filesystem::exists(backup)) << "a run that was let go left its backup";
  }
  const ProcessResult result = testsupport::RunOnTerminal(
      {kProgram, "randomize", "--backup", backup, volume}, kPrompt, "YES");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadAll(backup), testsupport::Slice(before, 0, keydata::MinimumVolumeSize));
}

// A run refused as an unprivileged user, on a volume that user may only read, is refused
// before its backup is made: nothing is left behind, and the retry says the same.
TEST_F(TerminalAndLimitTest, RunRefusedForAReadOnlyVolumeLeavesNoBackup) {
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);  // the unprivileged child may write here
  const std::string program = dir.File("veilbox-keydata");
  std::filesystem::copy_file(kProgram, program);
  const std::string volume = MakeFile("read-only.bxf", keydata::MinimumVolumeSize, 3);
  ASSERT_EQ(::chmod(volume.c_str(), 0444), 0);
  const std::string backup = dir.File("keys.bak");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ProcessResult result =
        testsupport::RunProcessUnprivileged({program, "swap", "--backup", backup, volume});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, texts::Printed(texts::kOpenVolume, volume) + "Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(backup));
  }
}

}  // namespace
