// The statuses the program ends with, as the manual page lists them under EXIT STATUS. A script
// must be able to tell from the status alone whether the files were written: a retry of a swap
// that was in fact done swaps the blocks back.
#pragma once

namespace cli {

inline constexpr int kSuccess = 0;
// The command failed or was refused: nothing was written, or, after a failed write or flush,
// the message says what the disk may hold and what keeps the way back.
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;  // the command line was wrong; nothing was done
// The command did all its work (the volume or the backup is written), but something it had to
// say, a message or a warning, could not be written to standard output or standard error.
inline constexpr int kDoneOutputFailed = 3;
// The command found a run on the volume that was cut short, completed it from its journal, and
// did nothing else: the volume is as that run would have left it, and this command was not run.
inline constexpr int kCompletedInterrupted = 4;

// The same, for the end of --help: keydata::TextId::ExitStatusHelp.

// The status to end with, given the command's own: a failure stays what it was; a success whose
// output failed is kDoneOutputFailed where the command writes files, and kFailure where its
// output is its whole work (show, --help, --version).
int FinalStatus(int status, bool writesFiles);

}  // namespace cli
