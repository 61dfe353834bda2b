// The modifier as the window has always called it: one prepared run, committed at once.
#pragma once

#include <functional>
#include <string>

#include "keydata/KeyBlockAction.hpp"

namespace keydata {

// Shows one text to the user and returns when the user has dismissed it. A text may hold a CR LF
// line break.
using NotifyUser = std::function<void(const std::string& text)>;

// Prepares and commits the modification, with no backup and no question. On failure `notify`
// is called exactly once, with the message alone (NotifyText). Returns true on success.
[[nodiscard]] bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                                   const std::string& dataFilePath, const NotifyUser& notify);

}  // namespace keydata
