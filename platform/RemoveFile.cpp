/*
 * Removes a file by path and identity, then syncs its folder.
 */
#include "platform/RemoveFile.hpp"

#include "Directory.hpp"

namespace platform {

std::error_code RemoveFile(const std::string& path, FileId id,
                           std::error_code& folderError) noexcept {
  folderError = {};
  if (const std::error_code error = RemoveCreatedFile(path, id)) return error;
  // The file is gone by now, so a failed sync is reported apart.
  folderError = SyncFolderOf(path);
  return {};
}

}  // namespace platform
