#include "keydata/ModifyFlow.hpp"

#include "keydata/VolumePath.hpp"

namespace keydata {

void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const NotifyUser& notify) {
  if (!VolumeFileExists(volumePath)) {
    notify(VolumeDoesNotExistMessage(volumePath));
    return;
  }
  if (ModifyKeyBlocks(volumePath, action, dataFilePath, notify)) notify("Finished.");
}

}  // namespace keydata
