// The test every front end makes before it calls ModifyKeyBlocks, and its message.
#pragma once

#include <string>

namespace keydata {

// False only when the path names nothing, or a folder. A path that cannot be examined for
// another reason (a folder on the way that may not be entered, a name too long) counts as
// existing: the open that follows tells why it fails.
bool VolumeFileExists(const std::string& volumePath);

// The message for a path that fails that test; the path is quoted as it was typed.
std::string VolumeDoesNotExistMessage(const std::string& volumePath);

}  // namespace keydata
