#include "FailureText.hpp"

#include "util/TerminalText.hpp"

namespace cli {
namespace {

// The file of a message that names none, for a command line that names several.
const std::string* UnnamedFile(keydata::FailureKind kind, const Arguments& arguments) {
  using keydata::FailureKind;
  switch (kind) {
    case FailureKind::VolumeTooSmall:
      return &arguments.volume;
    case FailureKind::DataFileTooSmall:
      return &arguments.dataFile;
    case FailureKind::BackupTooSmall:
      return &arguments.backupFile;
    case FailureKind::FileTooSmall:  // the file read: what show shows, or the volume backed up
      return arguments.command == Command::Show ? &arguments.shown : &arguments.volume;
    default:  // the message names its file, or there is none
      return nullptr;
  }
}

}  // namespace

std::string FailureText(const keydata::Failure& failure, const Arguments& arguments) {
  const keydata::ShowPath quoted = [](const std::string& path) { return util::ShellQuoted(path); };
  keydata::Failure alone = failure;
  alone.keptBackupPath.clear();
  const std::string head = keydata::Describe(alone, "\n", quoted);
  std::string text = head + "\n";
  if (const std::string* file = UnnamedFile(failure.kind, arguments)) {
    text += util::ShellQuoted(*file) + "\n";
  }
  if (failure.reason) text += util::EscapedText(failure.reason.message()) + "\n";
  if (!failure.keptBackupPath.empty()) {
    // Describe puts the lines that name the kept backup after the rest, behind a line break.
    text += keydata::Describe(failure, "\n", quoted).substr(head.size() + 1) + "\n";
  }
  return text;
}

}  // namespace cli
