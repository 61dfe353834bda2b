// The test every front end makes before it calls ModifyKeyBlocks, and its message.
#pragma once

#include <string>

namespace keydata {

// True when the path names an existing file that is not a folder.
bool VolumeFileExists(const std::string& volumePath);

// The message for a path that fails that test; the path is quoted as it was typed.
std::string VolumeDoesNotExistMessage(const std::string& volumePath);

}  // namespace keydata
