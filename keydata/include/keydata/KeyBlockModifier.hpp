// Start here. The core, and the entry point each front end takes into it:
//   - PreparedRun (PreparedRun.hpp): the engine every write goes through.
//   - PerformRun (ModifyFlow.hpp): the one flow on that engine, for every front end: the Qt
//     window (ui/Main_U.cpp), the Windows dialog (ui_win32/Main_U.cpp) and the command-line
//     tool (cli/main.cpp) each give it their prompts and show its report.
//   - ModifyKeyBlocks (below): the one-call interface, that flow with no question.
//   - The actions (KeyBlockAction.hpp): one table, from which the tool makes its commands and
//     the windows caption their buttons.
//   - BackUpKeyBlocks (Backup.hpp) and SummarizeKeyBlocks (KeyBlockSummary.hpp): the tool's
//     backup and show.
// Failures are values (Failure.hpp), warnings and notices a list (RunNotes.hpp). Every text the
// user reads is the core's: the failures' and warnings' by kind (Messages.cpp), the words around
// a run by id (Texts.hpp), the actions' in their table.
//
// The one-call interface: the flow (PerformRun), committed at once, with no backup and no
// question.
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
