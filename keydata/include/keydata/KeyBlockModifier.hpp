// Start here. The core, and the entry point each front end takes into it:
//   - PreparedRun (PreparedRun.hpp): the engine every write goes through; the command-line tool
//     (cli/main.cpp) prepares, asks, and commits it.
//   - PerformModify (ModifyFlow.hpp): the windows' Modify button on that engine, the same flow
//     for the Qt window (ui/Main_U.cpp) and the Windows dialog (ui_win32/Main_U.cpp).
//   - ModifyKeyBlocks (below): the one-call interface, for a caller that asks nothing.
//   - BackUpKeyBlocks (Backup.hpp) and SummarizeKeyBlocks (KeyBlockSummary.hpp): the tool's
//     backup and show.
// Failures are values (Failure.hpp), warnings and notices a list (RunNotes.hpp), and every text
// is made in one place (Messages.cpp).
//
// The one-call interface: one prepared run (PreparedRun), committed at once, with no backup and
// no question.
#pragma once

#include <functional>
#include <string>

#include "keydata/KeyBlockAction.hpp"

namespace keydata {

// Shows one text to the user and returns when the user has dismissed it. A text may hold a CR LF
// line break.
using NotifyUser = std::function<void(const std::string& text)>;

// Prepares and commits the modification, with no backup and no question. When the run found an
// interrupted run on the volume and completed it, it does that alone: `notify` is called with
// that notice, and it returns false, the modification not made. On failure `notify` is called
// with the message alone (NotifyText). Returns true when the modification was made.
[[nodiscard]] bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                                   const std::string& dataFilePath, const NotifyUser& notify);

}  // namespace keydata
