// The one-call interface to the core, for a caller that asks nothing: one prepared run
// (PreparedRun), committed at once, with no backup and no question. The windows use
// PerformModify (ModifyFlow.hpp), the command-line tool PreparedRun itself.
#pragma once

#include <functional>
#include <string>

#include "keydata/KeyBlockAction.hpp"

namespace keydata {

// Shows one text to the user and returns when the user has dismissed it. A text may hold a CR LF
// line break.
using NotifyUser = std::function<void(const std::string& text)>;

// Prepares and commits the modification, with no backup and no question. When the run first
// completed an interrupted run on the volume, `notify` is called with that notice; on failure
// it is called once more, with the message alone (NotifyText). Returns true on success.
[[nodiscard]] bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                                   const std::string& dataFilePath, const NotifyUser& notify);

}  // namespace keydata
