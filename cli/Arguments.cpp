#include "Arguments.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "ExitStatus.hpp"
#include "Output.hpp"
#include "util/ProgramNames.hpp"
#include "util/TerminalText.hpp"

namespace cli {
namespace {

const char* const kCommands[] = {"swap",    "randomize", "from-file", "backup",
                                 "restore", "show",      "recover"};
// The options of the commands, which follow the command they belong to (the program's own,
// --verbose, --help and --version, may come before it).
constexpr char kBackupOption[] = "--backup";
const char* const kValueOptions[] = {kBackupOption};
const char* const kCommandFlags[] = {"-y", "--yes", "--force"};

template <std::size_t N>
bool IsOneOf(const std::string& word, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const char* name) { return word == name; });
}

int UsageError(const std::string& message) {
  PrintError(message + "\nRun with --help for more information.\n");
  return kUsageError;
}

// The parser's message quotes arguments as they are: each that holds a character the terminal
// would not show as itself is put in its shell quoting, and whatever else is left unprintable
// (an argument the parser cut apart) is escaped, so the message stays on its line.
std::string ParserMessage(std::string message, std::vector<std::string> arguments) {
  std::sort(arguments.begin(), arguments.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& argument : arguments) {
    if (argument.empty() || util::EscapedText(argument) == argument) continue;
    const std::string quoted = util::ShellQuoted(argument);
    for (std::size_t at = message.find(argument); at != std::string::npos;
         at = message.find(argument, at + quoted.size())) {
      message.replace(at, argument.size(), quoted);
    }
  }
  return util::EscapedText(message);
}

// What the words before the command say is wrong with them, if anything: an option that belongs
// to a command, or a first word that names no command. CLI11 would say "The following argument
// was not expected" of the one, and take the other's value for the command.
std::optional<std::string> WrongBeforeCommand(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--") return std::nullopt;
    if (word.size() > 1 && word[0] == '-') {
      const std::string name = word.substr(0, word.find('='));
      if (IsOneOf(name, kValueOptions) || IsOneOf(name, kCommandFlags)) {
        return "The option " + util::ShellQuoted(name) + " must follow the command it belongs to";
      }
      continue;
    }
    if (IsOneOf(word, kCommands)) return std::nullopt;
    return "Unknown command: " + util::ShellQuoted(word);
  }
  return std::nullopt;
}

// "--backup=" as "--backup" and "": CLI11 would take the word after it as the value.
std::vector<std::string> WithEmptyValuesApart(const std::vector<std::string>& words) {
  std::vector<std::string> apart;
  bool options = true;
  for (const std::string& word : words) {
    if (word == "--") options = false;
    if (options && word.size() > 1 && word.back() == '=' &&
        IsOneOf(word.substr(0, word.size() - 1), kValueOptions)) {
      apart.push_back(word.substr(0, word.size() - 1));
      apart.emplace_back();
    } else {
      apart.push_back(word);
    }
  }
  return apart;
}

const CLI::Validator kNonEmpty(
    [](const std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
    "", "NONEMPTY");

}  // namespace

std::variant<Arguments, Answered> ParseArguments(int argc, char** argv,
                                                 const std::function<std::string()>& versionText) {
  std::vector<std::string> words(argv + 1, argv + argc);
#if defined(_WIN32)
  // The Windows way to ask a command for its help.
  std::replace(words.begin(), words.end(), std::string("/?"), std::string("--help"));
#endif
  if (const std::optional<std::string> wrong = WrongBeforeCommand(words)) {
    return UsageError(*wrong);
  }
  words = WithEmptyValuesApart(words);

  CLI::App app{
      "Rewrites, in place, the two 1056-byte key blocks of a Veilbox volume file; backs them\n"
      "up and restores them. Touches no other byte and never changes the file's size.",
      util::kCliProgram};
  app.set_version_flag("--version", versionText, "Print the program's version and exit");
  app.footer(kExitStatusHelp);
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // an absolute path is not an option
  app.fallthrough();
  Arguments arguments;
  app.add_flag("-v,--verbose", arguments.verbose,
               "Print \"Finished.\" once the command has done its work")
      ->disable_flag_override();

  const auto command = [&](const char* name, const char* description) {
    return app.add_subcommand(name, description);
  };
  const auto volumeArgument = [&](CLI::App* sub) {
    sub->add_option("VOLUME", arguments.volume, "The volume file")->required()->check(kNonEmpty);
  };
  const auto yesFlag = [&](CLI::App* sub) {
    sub->add_flag("-y,--yes", arguments.yes, "Do not ask for confirmation")
        ->disable_flag_override();
  };
  const auto backupOption = [&](CLI::App* sub) {
    sub->add_option(kBackupOption, arguments.backupFile,
                    "First back up the key blocks to FILE, a new file, in the same run")
        ->type_name("FILE")
        ->check(kNonEmpty);
  };

  CLI::App* swap =
      command("swap", "Exchange the first and the second key block (running it again undoes it)");
  volumeArgument(swap);
  backupOption(swap);
  CLI::App* randomize = command("randomize", "Overwrite the second key block with random bytes");
  volumeArgument(randomize);
  yesFlag(randomize);
  backupOption(randomize);
  CLI::App* fromFile =
      command("from-file", "Overwrite the second key block with the first 1056 bytes of DATAFILE");
  volumeArgument(fromFile);
  fromFile->add_option("DATAFILE", arguments.dataFile, "The file whose first 1056 bytes are used")
      ->required()
      ->check(kNonEmpty);
  yesFlag(fromFile);
  backupOption(fromFile);
  CLI::App* backup =
      command("backup", "Copy the volume's first 7200 bytes, both key blocks, to FILE, a new file");
  volumeArgument(backup);
  backup->add_option("FILE", arguments.backupFile, "The backup file to create")
      ->required()
      ->check(kNonEmpty);
  CLI::App* restore =
      command("restore", "Put back both key blocks from FILE, a backup of at least 7200 bytes");
  volumeArgument(restore);
  restore->add_option("FILE", arguments.backupFile, "The backup file")
      ->required()
      ->check(kNonEmpty);
  yesFlag(restore);
  restore
      ->add_flag("--force", arguments.force,
                 "Restore even a backup that was not taken from this volume")
      ->disable_flag_override();
  CLI::App* recover = command("recover",
                              "Complete the run on VOLUME that was cut short, from its journal, "
                              "and nothing else");
  volumeArgument(recover);
  yesFlag(recover);
  recover
      ->add_flag("--force", arguments.force,
                 "Complete it even where the key blocks differ from both states the journal "
                 "records (asks first)")
      ->disable_flag_override();
  CLI::App* show = command("show",
                           "Show a fingerprint of each key block of FILE, a volume or a "
                           "backup, and whether the two are equal");
  show->add_option("FILE", arguments.shown, "The volume or backup file")
      ->required()
      ->check(kNonEmpty);

  try {
    std::vector<std::string> reversed(words.rbegin(), words.rend());  // as CLI11 takes them
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != 0) return UsageError(ParserMessage(error.what(), words));
    // Help or the version: the program's own words.
    std::ostringstream out;
    std::ostringstream err;
    static_cast<void>(app.exit(error, out, err));
    Print(out.str());
    PrintError(err.str());
    return 0;
  }
  const std::pair<CLI::App*, Command> commands[] = {
      {swap, Command::Swap},      {randomize, Command::Randomize}, {fromFile, Command::FromFile},
      {backup, Command::Backup},  {restore, Command::Restore},     {show, Command::Show},
      {recover, Command::Recover}};
  for (const auto& [sub, which] : commands) {
    if (sub->parsed()) arguments.command = which;
  }
  return arguments;
}

}  // namespace cli
