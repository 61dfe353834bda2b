/*
 * Sends both entry points through one walk, so making and checking judge a folder by the same
 * rules.
 */
#include "platform/StateFolder.hpp"
#include "StateFolderWalk.hpp"

namespace platform {

std::error_code StateFolder(const std::string& program, std::string& folder, std::string& culprit,
                            FileId* identity) noexcept {
  return WalkStateFolder(program, true, folder, culprit, identity);
}

std::error_code CheckStateFolder(const std::string& program, std::string& folder,
                                 std::string& culprit, FileId* identity) noexcept {
  // With false, a missing folder comes back as an error and no folder's mode is changed.
  return WalkStateFolder(program, false, folder, culprit, identity);
}

}  // namespace platform
