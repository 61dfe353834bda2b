/*
 * Negates the platform layer's path test and builds the text for its failure.
 */
#include "keydata/VolumePath.hpp"

#include "platform/PathInfo.hpp"

namespace keydata {

bool VolumeFileExists(const std::string& volumePath) {
  return !platform::NamesNothingOrDirectory(volumePath);
}

std::string VolumeDoesNotExistMessage(const std::string& volumePath) {
  // An empty path gives: Volume file "" does not exist.
  return "Volume file \"" + volumePath + "\" does not exist";
}

}  // namespace keydata
