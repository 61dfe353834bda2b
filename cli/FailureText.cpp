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
  std::string beside;
  if (const std::string* file = UnnamedFile(failure.kind, arguments)) {
    beside = util::ShellQuoted(*file);
  }
  if (failure.reason) {
    if (!beside.empty()) beside += "\n";
    beside += util::EscapedText(failure.reason.message());
  }
  return keydata::Describe(failure, "\n", kShowName, beside) + "\n";
}

}  // namespace cli
