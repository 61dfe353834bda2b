// Runs the real veilbox-keydata executable on real files.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>

#include "tests/cli/CliProgram.hpp"
#if !defined(_WIN32)
#include "tests/support/HoldingProcess.hpp"
#endif

namespace {

using namespace testsupport::cli;

using CommandLineTest = CliTest;

// The steps form a chain: swapping twice gives back `before`, and the later comparisons rest on
// that. The randomize step changes only the second block, and from-file then replaces that random
// block, so the order of the commands matters.
TEST_F(CommandLineTest, EachCommandRewritesTheKeyBlocks) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);

  ProcessResult result = RunCli({"swap", volume});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");  // silent on success
  Bytes after = ReadAll(volume);
  EXPECT_EQ(FirstBlock(after), SecondBlock(before));
  EXPECT_EQ(SecondBlock(after), FirstBlock(before));

  // A second swap must undo the first. The whole file is compared here, so this also shows that
  // neither swap touched a byte outside the key blocks.
  result = RunCli({"-v", "swap", volume});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Finished.\n");
  EXPECT_EQ(ReadAll(volume), before);

  result = RunCli({"randomize", "--yes", volume});
  EXPECT_EQ(result.exitCode, 0);
  after = ReadAll(volume);
  EXPECT_EQ(FirstBlock(after), FirstBlock(before));
  // 1056 random bytes match the old block by chance once in 2^8448 runs, so this check does not
  // fail by accident.
  EXPECT_NE(SecondBlock(after), SecondBlock(before));
  EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));

  // The data file is longer than a key block on purpose: the first 1056 of its 2000 bytes go into
  // the second block and the other 944 are ignored. Its options come after the operands, where the
  // swap above had its option before the command.
  const std::string data = MakeFile("random.dat", 2000, 77);
  result = RunCli({"from-file", volume, data, "-y", "--verbose"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Finished.\n");
  after = ReadAll(volume);
  EXPECT_EQ(FirstBlock(after), FirstBlock(before));
  EXPECT_EQ(SecondBlock(after), testsupport::Slice(ReadAll(data), 0, keydata::KeyBlockSize));
  EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));
}

TEST_F(CommandLineTest, FailuresSayWhyOnStandardErrorAndExitOne) {
  const std::string volume = MakeVolume();
  const std::string small = MakeFile("small.bxf", 7199);
  const std::string smallData = MakeFile("small.dat", 1055);
  const std::string missing = dir.File("missing.bxf");
  const std::string folder = dir.Path().string();
  const Bytes before = ReadAll(volume);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"swap", missing}, texts::DoesNotExist(missing) + "\n"},
      {{"swap", folder}, texts::IsAFolder(folder) + "\n"},
      {{"randomize", "-y", missing}, texts::DoesNotExist(missing) + "\n"},
      // The windows' texts name no file; here the file follows on a line of its own.
      {{"swap", small}, texts::kVolumeTooSmall + "\n" + small + "\n"},
      {{"from-file", "-y", volume, smallData}, texts::kDataTooSmall + "\n" + smallData + "\n"},
      // The CR LF of the message is one line break here; the OS's reason follows on its own.
      {{"from-file", "-y", volume, missing},
       texts::Printed(texts::kOpenData, missing) + "No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(ReadAll(small), testsupport::Pattern(7199, 1));
}

#if !defined(_WIN32)  // unprivileged children, modes and locks of other processes
// What stops a run is said under the message, so a user knows what to do; and a path that
// exists but cannot be examined is not said not to exist.
TEST_F(CommandLineTest, RefusalsGiveTheirReasonOnALineOfItsOwn) {
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // reachable by an unprivileged child
  const std::string program = dir.File("veilbox-keydata");
  std::filesystem::copy_file(kProgram, program);
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const auto openMessage = [](const std::string& path, const std::string& reason) {
    return texts::Printed(texts::kOpenVolume, path) + reason + "\n";
  };

  // Held by another process that locks it.
  {
    testsupport::HoldingProcess holder(volume);
    const ProcessResult result = RunCli({"swap", volume});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, openMessage(volume, "in use by another program"));
  }

  // Read-only for the user who runs it.
  const std::string readOnly = MakeFile("read-only.bxf", keydata::MinimumVolumeSize, 3);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ProcessResult result = testsupport::RunProcessUnprivileged({program, "swap", readOnly});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, openMessage(readOnly, "Permission denied"));
  EXPECT_EQ(ReadAll(readOnly), testsupport::Pattern(keydata::MinimumVolumeSize, 3));

  // In a folder the user may not enter, and by a path too long to examine.
  const std::filesystem::path closed = dir.Path() / "closed";
  std::filesystem::create_directory(closed);
  const std::string hidden = (closed / "volume.bxf").string();
  testsupport::WriteAll(hidden, testsupport::Pattern(keydata::MinimumVolumeSize, 4));
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);  // its owner, if not root, kept out too
  result = testsupport::RunProcessUnprivileged({program, "swap", hidden});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, openMessage(hidden, "Permission denied"));
  ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);  // for the folder's removal

  std::string longPath = dir.Path().string();
  while (longPath.size() < 4096) longPath += "/" + std::string(200, 'd');
  result = RunCli({"swap", longPath});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, openMessage(longPath, "File name too long"));
  EXPECT_EQ(ReadAll(volume), before);
}

#endif

// Exit code 2 means the command line was wrong, and 1 that a well-formed run failed; a script can
// tell the two apart.
TEST_F(CommandLineTest, UsageErrorsExitTwo) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", volume},
      {"swap"},
      {"swap", volume, "extra"},
      {"from-file", volume},
      {"swap", "--no-such-option", volume},
  };
  for (const auto& args : cases) {
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
    EXPECT_NE(result.err, "") << testing::PrintToString(args);
  }
  // An unset variable in a script gives an empty path: never a run without its backup.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"randomize", "--yes", "--backup", "", volume},
                                             {"swap", ""},
                                             {"backup", volume, ""},
                                             {"restore", "--yes", volume, ""},
                                             {"from-file", "--yes", volume, ""},
                                             {"show", ""}}) {
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
    // The text is checked as well as the code, because other usage errors also exit with 2 and
    // would hide an empty path that went unnoticed.
    EXPECT_NE(result.err.find("must not be empty"), std::string::npos) << result.err;
  }
  EXPECT_EQ(RunCli({"frobnicate", volume}).err,
            "Unknown command: frobnicate\nRun with --help for more information.\n");
  // Several of the lines above carry --yes and name this volume, so this shows that an empty
  // argument stops the run before any write.
  EXPECT_EQ(ReadAll(volume), before);
}

TEST_F(CommandLineTest, VersionAndHelp) {
  ProcessResult result = RunCli({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  // TEST_VERSION has to be a string literal, since the compiler joins it with the text on both
  // sides.
  EXPECT_EQ(result.out, "veilbox-keydata " TEST_VERSION "\n");

  result = RunCli({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* word : {"swap", "randomize", "from-file", "--verbose", "--version"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
  // Help asked for after a command wins over its missing operands: the exit code is 0, not the 2
  // of a usage error.
  result = RunCli({"from-file", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* word : {"VOLUME", "DATAFILE", "--yes"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

TEST_F(CommandLineTest, OverwritingAsksFirstAndRefusesWithoutATerminal) {
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("random.dat", 2000, 5);
  const Bytes before = ReadAll(volume);

  // Piped input is no answer: without a terminal and without --yes nothing is written.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"randomize", volume}, {"from-file", volume, data}}) {
    // The input is the very answer that the prompt accepts, so the refusal can come only from the
    // lack of a terminal.
    const ProcessResult result = RunCli(args, "YES\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Type YES"), std::string::npos) << "asked without a terminal";
  }
  EXPECT_EQ(ReadAll(volume), before);

#if !defined(_WIN32)  // a pseudo-terminal
  ProcessResult result = testsupport::RunOnTerminal({kProgram, "randomize", volume}, kPrompt, "no");
  EXPECT_EQ(result.exitCode, 1);
  // The text is searched for and not compared whole, since a terminal's output can hold more than
  // the question, such as the echo of the typed answer.
  EXPECT_NE(result.out.find("Overwrite the second key block of " + volume + kPrompt),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ReadAll(volume), before);

  result = testsupport::RunOnTerminal({kProgram, "from-file", volume, data}, kPrompt, "YES");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // The volume was still as made after the "no" above, so this block can have come only from the
  // confirmed run.
  EXPECT_EQ(SecondBlock(ReadAll(volume)), testsupport::Slice(ReadAll(data), 0, 1056));

  // Swap undoes itself and never asks, also on a terminal.
  result = testsupport::RunOnTerminal({kProgram, "swap", volume}, kPrompt, "no");
  // The answer on offer is "no", so a swap that did ask would be refused and would not exit with
  // 0.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.find("Type YES"), std::string::npos);
#endif
}

#if !defined(_WIN32)
// The fingerprint `show` must print for a block: the first 16 hex digits of its SHA-256, as
// sha256sum computes it.
std::string Sha256Prefix(const testsupport::TempDir& dir, const Bytes& block) {
  const std::string path = dir.File("block");
  testsupport::WriteAll(path, block);
  const ProcessResult result = testsupport::RunProcess({"/usr/bin/sha256sum", path});
  EXPECT_EQ(result.exitCode, 0);
  return result.out.substr(0, 16);
}
#endif

TEST_F(CommandLineTest, BackupRestoreAndShow) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");

  ProcessResult result = RunCli({"backup", volume, backup});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // A backup is the volume's first 7200 bytes, with the key blocks at the same offsets. This is
  // why `show` can read a backup like a volume and print the same text for it below.
  EXPECT_EQ(ReadAll(backup), testsupport::Slice(before, 0, 7200));
#if !defined(_WIN32)
  struct stat st {};
  ASSERT_EQ(::stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  // A name that is taken must be refused, as the earlier backup could be the only copy of the old
  // keys. The restore further down still needs this one.
  result = RunCli({"backup", volume, backup});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, texts::Printed(texts::kCreateBackup, backup) + "File exists\n");

  result = RunCli({"show", volume});
  EXPECT_EQ(result.exitCode, 0);
  const std::string expected = result.out;
#if !defined(_WIN32)
  EXPECT_EQ(expected,
            "first key block at offset 0: " + Sha256Prefix(dir, FirstBlock(before)) +
                "\nsecond key block at offset 6144: " + Sha256Prefix(dir, SecondBlock(before)) +
                "\nThe two key blocks differ.\n");
#endif
  EXPECT_EQ(RunCli({"show", backup}).out, expected);

  // This gives the restore something to undo: the second fingerprint changes, and two different
  // blocks share 64 bits of digest only once in 2^64.
  ASSERT_EQ(RunCli({"randomize", "--yes", volume}).exitCode, 0);
  EXPECT_NE(RunCli({"show", volume}).out, expected);
  const std::string small = MakeFile("small.bak", 7199, 2);
  result = RunCli({"restore", "--yes", volume, small});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, texts::kBackupTooSmall + "\n" + small + "\n");
  result = RunCli({"-v", "restore", "--yes", volume, backup});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Finished.\n");
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(RunCli({"show", volume}).out, expected);

  // A modification with --backup makes its backup first.
  const std::string beforeSwap = dir.File("before-swap.bak");
  ASSERT_EQ(RunCli({"swap", "--backup", beforeSwap, volume}).exitCode, 0);
  EXPECT_EQ(ReadAll(beforeSwap), testsupport::Slice(before, 0, 7200));
  EXPECT_EQ(FirstBlock(ReadAll(volume)), SecondBlock(before));
  result = RunCli({"swap", "--backup", beforeSwap, volume});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, texts::Printed(texts::kCreateBackup, beforeSwap) + "File exists\n");
  // A swap that went ahead here would put the old first block back in its place, so finding the
  // old second block there proves that the failed backup stopped the run.
  EXPECT_EQ(FirstBlock(ReadAll(volume)), SecondBlock(before)) << "swapped without its backup";

  // Equal blocks are said to be equal; 1056 zero bytes have this SHA-256 everywhere.
  const std::string zeros = dir.File("zeros.bxf");
  testsupport::WriteAll(zeros, Bytes(7200, 0));
  EXPECT_EQ(RunCli({"show", zeros}).out,
            "first key block at offset 0: 10e2103ee7392193\n"
            "second key block at offset 6144: 10e2103ee7392193\n"
            "The two key blocks are equal.\n");
}

TEST_F(CommandLineTest, RestoreAsksFirstAndNeverAsksForARunThatMustFail) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  // A backup of this volume, with other key blocks in it.
  const std::string backup = dir.File("other.bak");
  Bytes head = testsupport::Slice(before, 0, 7200);
  // Only bytes 0 to 1055 are changed, each one surely, as XOR with a nonzero value never gives the
  // same byte (0x00 becomes 0x5A). The bytes between the blocks stay equal to the volume's, so
  // this backup is accepted without --force.
  for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) head[i] ^= 0x5A;
  testsupport::WriteAll(backup, head);
  const std::string prompt =
      "Replace both key blocks of " + volume + " with those in " + backup + kPrompt;

  ProcessResult result = RunCli({"restore", volume, backup}, "YES\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Type YES"), std::string::npos) << "asked without a terminal";

#if !defined(_WIN32)  // a pseudo-terminal
  result = testsupport::RunOnTerminal({kProgram, "restore", volume, backup}, kPrompt, "no");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find(prompt), std::string::npos) << result.out;
  EXPECT_EQ(ReadAll(volume), before);

  result = testsupport::RunOnTerminal({kProgram, "restore", volume, backup}, kPrompt, "YES");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(FirstBlock(ReadAll(volume)), FirstBlock(ReadAll(backup)));
  EXPECT_EQ(SecondBlock(ReadAll(volume)), SecondBlock(ReadAll(backup)));

  // Checked before asking: a person is never asked to confirm what cannot succeed.
  const std::string small = MakeFile("small.bin", 7199, 3);
  const std::string missing = dir.File("missing.dat");
  // A backup taken from another volume is refused, unless forced.
  const std::string foreign = MakeFile("foreign.bak", 7200, 40);
  result = RunCli({"restore", "--yes", volume, foreign});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "This backup was not taken from this volume: the bytes between its key blocks "
            "differ\n");
  // The volume still holds what the confirmed restore put there, so the refused one wrote neither
  // block.
  EXPECT_EQ(FirstBlock(ReadAll(volume)), FirstBlock(ReadAll(backup)));
  result = RunCli({"restore", "--yes", "--force", volume, foreign});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(FirstBlock(ReadAll(volume)), FirstBlock(ReadAll(foreign)));
  EXPECT_EQ(SecondBlock(ReadAll(volume)), SecondBlock(ReadAll(foreign)));

  // None of these has --yes, so each would ask if it got that far. The file `small` fails first as
  // a backup and then as a volume; `backup` fails because its name is taken, and the last path
  // because its folder does not exist.
  const std::pair<std::vector<std::string>, std::string> failing[] = {
      {{kProgram, "restore", volume, small}, texts::kBackupTooSmall},
      {{kProgram, "randomize", small}, texts::kVolumeTooSmall},
      {{kProgram, "from-file", volume, missing}, texts::Notified(texts::kOpenData, missing)},
      {{kProgram, "randomize", "--backup", backup, volume},
       texts::Notified(texts::kCreateBackup, backup)},
      {{kProgram, "randomize", "--backup", dir.File("no-folder/keys.bak"), volume},
       texts::Notified(texts::kCreateBackup, dir.File("no-folder/keys.bak"))},
  };
  for (const auto& [args, message] : failing) {
    // "YES" stands ready, so a run that asked too early would show the question in its output and
    // fail the search below.
    result = testsupport::RunOnTerminal(args, kPrompt, "YES");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.find("Type YES"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(message), std::string::npos) << result.out;
  }
#endif
}

#if !defined(_WIN32)  // an ELF file
TEST(CommandLineProgram, LinksNoQt) {
  const ProcessResult result = testsupport::RunProcess({"/usr/bin/readelf", "-d", kProgram});
  ASSERT_EQ(result.exitCode, 0);
  // Without this check, output that lists no libraries at all would pass the next line. A NEEDED
  // entry names a shared library the program links directly; those that its libraries load in turn
  // are not listed.
  EXPECT_NE(result.out.find("NEEDED"), std::string::npos);
  EXPECT_EQ(result.out.find("libQt"), std::string::npos) << result.out;
}

#endif

}  // namespace
