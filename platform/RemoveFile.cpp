/*
 * Follows each change of a name with a sync of its folder; RemoveFile reports a failed sync apart,
 * in folderError.
 */
#include "platform/RemoveFile.hpp"

#include "Directory.hpp"

namespace platform {

std::error_code RemoveFile(const std::string& path, FileId id,
                           std::error_code& folderError) noexcept {
  folderError = {};
  if (const std::error_code error = RemoveCreatedFile(path, id)) return error;
  folderError = SyncFolderOf(path);
  return {};
}

std::error_code MoveAside(const std::string& path, FileId id, const std::string& aside) noexcept {
  if (const std::error_code error = RenameCreatedFile(path, id, aside)) return error;
  // An error from here means the rename itself has succeeded.
  return SyncFolderOf(aside);
}

}  // namespace platform
