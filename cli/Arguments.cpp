#include "Arguments.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "ExitStatus.hpp"
#include "Output.hpp"
#include "keydata/Texts.hpp"
#include "util/ProgramNames.hpp"
#include "util/TerminalText.hpp"

namespace cli {
namespace {

// The tool's own commands, after the actions.
struct ToolCommand {
  Command id;
  const char* name;
  keydata::TextId help;
};
constexpr ToolCommand kToolCommands[] = {
    {Command::Backup, "backup", keydata::TextId::BackupCommandHelp},
    {Command::Restore, "restore", keydata::TextId::RestoreCommandHelp},
    {Command::Recover, "recover", keydata::TextId::RecoverCommandHelp},
    {Command::Show, "show", keydata::TextId::ShowCommandHelp},
};

bool IsCommand(const std::string& word) {
  return std::any_of(std::begin(keydata::kActions), std::end(keydata::kActions),
                     [&](const keydata::ActionRow& row) { return word == row.command; }) ||
         std::any_of(std::begin(kToolCommands), std::end(kToolCommands),
                     [&](const ToolCommand& command) { return word == command.name; });
}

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
  PrintError(message + "\n" + keydata::Text(keydata::TextId::UsageHint) + "\n");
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
        return keydata::Format(keydata::TextId::OptionBeforeCommand, {util::ShellQuoted(name)});
      }
      continue;
    }
    if (IsCommand(word)) return std::nullopt;
    return keydata::Format(keydata::TextId::UnknownCommand, {util::ShellQuoted(word)});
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

  CLI::App app{keydata::Text(keydata::TextId::ProgramHelp), util::kCliProgram};
  app.set_version_flag("--version", versionText, keydata::Text(keydata::TextId::VersionHelp));
  app.footer(keydata::Text(keydata::TextId::ExitStatusHelp));
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // an absolute path is not an option
  app.fallthrough();
  Arguments arguments;
  app.add_flag("-v,--verbose", arguments.verbose, keydata::Text(keydata::TextId::VerboseHelp))
      ->disable_flag_override();

  const auto file = [&](CLI::App* sub, const char* name, std::string& value, keydata::TextId help) {
    sub->add_option(name, value, keydata::Text(help))->required()->check(kNonEmpty);
  };
  const auto yesFlag = [&](CLI::App* sub) {
    sub->add_flag("-y,--yes", arguments.yes, keydata::Text(keydata::TextId::YesHelp))
        ->disable_flag_override();
  };
  const auto forceFlag = [&](CLI::App* sub, keydata::TextId help) {
    sub->add_flag("--force", arguments.force, keydata::Text(help))->disable_flag_override();
  };

  // The actions, as the core's table has them: each on a VOLUME, with its DATAFILE where it
  // needs one, --yes where it asks first, and a backup in the same run.
  std::vector<std::pair<CLI::App*, keydata::KeyBlockAction>> actions;
  for (const keydata::ActionRow& row : keydata::kActions) {
    CLI::App* sub = app.add_subcommand(row.command, row.help);
    file(sub, "VOLUME", arguments.volume, keydata::TextId::VolumeHelp);
    if (keydata::NeedsDataFile(row)) {
      file(sub, "DATAFILE", arguments.dataFile, keydata::TextId::DataFileHelp);
    }
    if (row.irreversible) yesFlag(sub);
    sub->add_option(kBackupOption, arguments.backupFile,
                    keydata::Text(keydata::TextId::BackupOptionHelp))
        ->type_name("FILE")
        ->check(kNonEmpty);
    actions.emplace_back(sub, row.id);
  }
  std::vector<std::pair<CLI::App*, Command>> tools;
  for (const ToolCommand& command : kToolCommands) {
    CLI::App* sub = app.add_subcommand(command.name, keydata::Text(command.help));
    tools.emplace_back(sub, command.id);
    switch (command.id) {
      case Command::Backup:
        file(sub, "VOLUME", arguments.volume, keydata::TextId::VolumeHelp);
        file(sub, "FILE", arguments.backupFile, keydata::TextId::BackupFileHelp);
        break;
      case Command::Restore:
        file(sub, "VOLUME", arguments.volume, keydata::TextId::VolumeHelp);
        file(sub, "FILE", arguments.backupFile, keydata::TextId::RestoreFileHelp);
        yesFlag(sub);
        forceFlag(sub, keydata::TextId::RestoreForceHelp);
        break;
      case Command::Show:
        file(sub, "FILE", arguments.shown, keydata::TextId::ShowFileHelp);
        break;
      case Command::Recover:
        file(sub, "VOLUME", arguments.volume, keydata::TextId::VolumeHelp);
        yesFlag(sub);
        forceFlag(sub, keydata::TextId::RecoverForceHelp);
        break;
      case Command::Action:
        break;
    }
  }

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
  for (const auto& [sub, action] : actions) {
    if (sub->parsed()) arguments.action = action;
  }
  for (const auto& [sub, which] : tools) {
    if (sub->parsed()) arguments.command = which;
  }
  return arguments;
}

}  // namespace cli
