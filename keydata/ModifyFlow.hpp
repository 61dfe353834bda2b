// What a window's Modify button does, the same for every window: the existence test and its
// message, the run, and "Finished." only after a run that succeeded.
#pragma once

#include <string>

#include "keydata/KeyBlockAction.hpp"
#include "keydata/KeyBlockModifier.hpp"

namespace keydata {

// `volumePath` and `dataFilePath` exactly as typed; every message, the closing one included, goes
// through `notify`. A run that failed has said so already: "Finished." would claim success.
void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const NotifyUser& notify);

}  // namespace keydata
