// What a file handle is the same on every OS: its ownership. The OS's part is in File_<os>.cpp.
#include "platform/File.hpp"

#include <utility>

namespace platform {

File::~File() {
  if (handle_ != kInvalid) Release(handle_);
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalid)), id_(other.id_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ != kInvalid) Release(handle_);
    handle_ = std::exchange(other.handle_, kInvalid);
    id_ = other.id_;
  }
  return *this;
}

bool File::IsOpen() const noexcept { return handle_ != kInvalid; }

}  // namespace platform
