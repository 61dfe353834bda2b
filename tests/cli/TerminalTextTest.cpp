// What the command-line tool writes on a terminal, tried as a hostile user would: names and
// arguments with control characters, bidirectional controls, 8-bit bytes and quotes, in the C
// and a UTF-8 locale, and command lines a script gets wrong. Each output is written out in full;
// the quoting is the one `ls --quoting-style=shell-escape` shows in that locale, with the
// bidirectional controls escaped as well.
#include <gtest/gtest.h>

#include "tests/cli/CliProgram.hpp"

namespace {

using namespace testsupport::cli;

const std::string kRunHelp = "Run with --help for more information.\n";

struct Case {
  const char* locale;  // LC_ALL
  std::vector<std::string> args;
  int exitCode;
  std::string err;  // @ stands for the test's folder and its slash, in args and here
};

const Case kCases[] = {
    // The parser's messages: an argument's line feed does not start a line of its own.
    {"C.UTF-8",
     {"swap", "v", "x\nFinished."},
     2,
     "The following argument was not expected: 'x'$'\\n''Finished.'\n" + kRunHelp},
    {"C.UTF-8",
     {"swap", "--x\ny", "v"},
     2,
     "The following argument was not expected: '--x'$'\\n''y'\n" + kRunHelp},
    {"C", {"\x9b", "v"}, 2, "Unknown command: ''$'\\233'\n" + kRunHelp},
    // A name the message quotes itself is shown in its shell quoting alone, never in "..." too.
    {"C", {"swap", "plain.bxf"}, 1, "Volume file \"plain.bxf\" does not exist\n"},
    {"C", {"swap", "my vol.bxf"}, 1, "Volume file 'my vol.bxf' does not exist\n"},
    {"C", {"swap", "it's.bxf"}, 1, "Volume file \"it's.bxf\" does not exist\n"},
    {"C", {"swap", "$HOME.bxf"}, 1, "Volume file '$HOME.bxf' does not exist\n"},
    {"C.UTF-8",
     {"swap", "a\x1b]0;PWNED\a"},
     1,
     "Volume file 'a'$'\\033'']0;PWNED'$'\\a' does not exist\n"},
    {"C.UTF-8", {"swap", "it's\t"}, 1, "Volume file 'it'\\''s'$'\\t' does not exist\n"},
    // The locale decides what is printable: an 8-bit CSI never reaches the terminal raw, nor
    // does a C1 control in UTF-8; printable UTF-8 stays as it is where the locale is UTF-8.
    {"C",
     {"swap",
      "c\x9b"
      "31m"},
     1,
     "Volume file 'c'$'\\233''31m' does not exist\n"},
    {"C.UTF-8",
     {"swap",
      "c\x9b"
      "31m"},
     1,
     "Volume file 'c'$'\\233''31m' does not exist\n"},
    {"C.UTF-8",
     {"swap",
      "c1\xc2\x9b"
      "31m"},
     1,
     "Volume file 'c1'$'\\302\\233''31m' does not exist\n"},
    {"C.UTF-8", {"swap", "n\xc3\xb6.bxf"}, 1, "Volume file \"n\xc3\xb6.bxf\" does not exist\n"},
    {"C", {"swap", "n\xc3\xb6.bxf"}, 1, "Volume file 'n'$'\\303\\266''.bxf' does not exist\n"},
    {"C.UTF-8", {"swap", "bad\xff"}, 1, "Volume file 'bad'$'\\377' does not exist\n"},
    // A bidirectional control is printable to the locale, but would show the name (and the
    // rest of the line) in another order: "evil<RLO>fdp.bxf" would read "evilfxb.pdf".
    {"C.UTF-8",
     {"swap", "evil\u202Efdp.bxf"},
     1,
     "Volume file 'evil'$'\\342\\200\\256''fdp.bxf' does not exist\n"},
    {"C.UTF-8",
     {"from-file", "-y", "@volume.bxf", "@missing\u2067.dat"},
     1,
     "Unable to open file containing random data:\n'@missing'$'\\342\\201\\247''.dat'\n"
     "No such file or directory\n"},
    // A name on a line of its own, the OS's reason beside it.
    {"C",
     {"from-file", "-y", "@volume.bxf", "@missing\n.dat"},
     1,
     "Unable to open file containing random data:\n'@missing'$'\\n''.dat'\n"
     "No such file or directory\n"},
    // The too-small messages keep the windows' words and name their file after them.
    {"C",
     {"swap", "@small\x1b.bxf"},
     1,
     "This is not a Veilbox volume - it's WAY too small!\n'@small'$'\\033''.bxf'\n"},
    {"C",
     {"from-file", "-y", "@volume.bxf", "@small\x1b.bxf"},
     1,
     "File containing random data too small. Must be at least 1056 bytes\n"
     "'@small'$'\\033''.bxf'\n"},
    {"C",
     {"restore", "-y", "@volume.bxf", "@small\x1b.bxf"},
     1,
     "Backup file too small. Must be at least 7200 bytes\n'@small'$'\\033''.bxf'\n"},
    {"C",
     {"show", "@small\x1b.bxf"},
     1,
     "File too small to hold both key blocks. Must be at least 7200 bytes\n"
     "'@small'$'\\033''.bxf'\n"},
    {"C",
     {"backup", "@small\x1b.bxf", "@keys"},
     1,
     "This is not a Veilbox volume - it's WAY too small!\n'@small'$'\\033''.bxf'\n"},
    // An explicitly empty value is the error an empty one is, and takes no other word.
    {"C", {"swap", "--backup", "", "v"}, 2, "--backup: must not be empty\n" + kRunHelp},
    {"C", {"swap", "--backup=", "v"}, 2, "--backup: must not be empty\n" + kRunHelp},
    {"C", {"swap", "--backup=", "X", "@volume.bxf"}, 2, "--backup: must not be empty\n" + kRunHelp},
    {"C", {"swap", "--", "--backup="}, 1, "Volume file '--backup=' does not exist\n"},
    // An option before its command is refused by its name.
    {"C",
     {"--backup", "b", "swap", "v"},
     2,
     "The option --backup must follow the command it belongs to\n" + kRunHelp},
    {"C",
     {"--backup=b", "swap", "v"},
     2,
     "The option --backup must follow the command it belongs to\n" + kRunHelp},
    {"C",
     {"-y", "randomize", "v"},
     2,
     "The option -y must follow the command it belongs to\n" + kRunHelp},
    // A flag takes no value: "--yes=no" is not a quiet no, nor a yes.
    {"C",
     {"randomize", "--yes=no", "@volume.bxf"},
     2,
     "yes was given a disallowed flag override\n" + kRunHelp},
};

std::string InFolder(std::string text, const std::string& folder) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    text.replace(at, 1, folder);
    at += folder.size() - 1;
  }
  return text;
}

using TerminalTextTest = CliTest;

TEST_F(TerminalTextTest, EveryByteOnTheTerminalIsQuotedOrEscaped) {
  const std::string folder = dir.Path().string() + "/";
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  MakeFile("small\x1b.bxf", 1000, 3);
  for (const Case& c : kCases) {
    std::vector<std::string> args = {kProgram};
    for (const std::string& arg : c.args) args.push_back(InFolder(arg, folder));
    SCOPED_TRACE(testing::PrintToString(args) + " with LC_ALL=" + c.locale);
    const ProcessResult result = testsupport::RunProcess(
        args, "", std::vector<std::string>{std::string("LC_ALL=") + c.locale});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, InFolder(c.err, folder));
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadAll(volume), before);
}

}  // namespace
