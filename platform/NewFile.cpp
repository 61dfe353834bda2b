// What a new file's life is the same on every OS: ownership, and what goes when it is dropped.
#include "platform/NewFile.hpp"

#include <utility>

#include "Directory.hpp"
#include "platform/RemoveFile.hpp"

namespace platform {

NewFile::~NewFile() { Discard(); }

NewFile::NewFile(NewFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      id_(other.id_),
      modeNotKept_(std::exchange(other.modeNotKept_, {})),
      named_(std::exchange(other.named_, false)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, {});
    id_ = other.id_;
    modeNotKept_ = std::exchange(other.modeNotKept_, {});
    named_ = std::exchange(other.named_, false);
  }
  return *this;
}

std::error_code NewFile::WriteAt(std::uint64_t offset,
                                 std::span<const std::uint8_t> bytes) noexcept {
  return file_.WriteAt(offset, bytes);
}

std::error_code NewFile::Flush() noexcept { return file_.Flush(); }

std::error_code NewFile::Named(std::error_code& folderError) noexcept {
  temporary_.clear();
  named_ = true;
  if (const std::error_code error = file_.Close()) {
    static_cast<void>(Remove());
    return error;
  }
  // The data is stored; a folder that may be written but not read cannot be opened to flush
  // its entry, and that alone is no reason to take a whole backup back.
  folderError = SyncFolderOf(path_);
  return {};
}

std::error_code NewFile::Remove() noexcept {
  if (!named_) {
    Discard();
    return {};
  }
  named_ = false;
  std::error_code folderError;  // it is gone either way
  return RemoveFile(path_, id_, folderError);
}

}  // namespace platform
