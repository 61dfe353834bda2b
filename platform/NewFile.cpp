// What a new file's life is the same on every OS: ownership, and what goes when it is dropped.
#include "platform/NewFile.hpp"

#include <utility>

namespace platform {

NewFile::~NewFile() { Discard(); }

NewFile::NewFile(NewFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      id_(other.id_),
      named_(std::exchange(other.named_, false)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, {});
    id_ = other.id_;
    named_ = std::exchange(other.named_, false);
  }
  return *this;
}

std::error_code NewFile::WriteAt(std::uint64_t offset,
                                 std::span<const std::uint8_t> bytes) noexcept {
  return file_.WriteAt(offset, bytes);
}

std::error_code NewFile::Flush() noexcept { return file_.Flush(); }

}  // namespace platform
