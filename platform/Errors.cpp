#include "platform/Errors.hpp"

#include <cerrno>
#include <string>

namespace platform {
namespace {

class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "platform"; }
  std::string message(int value) const override {
    switch (static_cast<Errc>(value)) {
      case Errc::UnsupportedFileType:
#if defined(_WIN32)
        return "not a file on a disk";  // Windows opens no devices here
#else
        return "not a regular file or block device";
#endif
      case Errc::IncompleteTransfer:
        return "transfer ended before the whole buffer moved";
      case Errc::OffsetOutOfRange:
        return "offset out of range";
      case Errc::InvalidPath:
        return "path contains a NUL byte";
      case Errc::InvalidEncoding:
        return "path is not valid UTF-8";
      case Errc::InUse:
        return "in use by another program";
      case Errc::FileReplaced:
        return "the file was moved or replaced meanwhile";
      case Errc::OpenElsewhere:
        return "another program has it open: close it first";
      case Errc::NoStateFolder:
#if defined(_WIN32)
        return "there is no state folder: LOCALAPPDATA names no folder by its full path";
#else
        return "there is no state folder: neither XDG_STATE_HOME nor HOME names a folder by its "
               "full path";
#endif
      case Errc::StateFolderNotTrusted:
        return "another account owns it or could write there, or it is a symbolic link";
    }
    return "unknown platform error";
  }
};

class LoopDevices final : public std::error_category {
 public:
  const char* name() const noexcept override { return "loop device"; }
  std::string message(int value) const override {
    if (value <= 0) return "not a loop device";
    const std::string device = "/dev/loop" + std::to_string(value - 1);
    // A mounted device stays attached after losetup -d until it is unmounted.
    return "it is the backing file of loop device " + device +
           ": unmount what is mounted from it, then detach it (losetup -d " + device + ")";
  }
};

}  // namespace

const std::error_category& PlatformCategory() noexcept {
  // Categories compare by address, so every code must refer to this single object; it is built on
  // first use.
  static const Category category;
  return category;
}

const std::error_category& LoopDeviceCategory() noexcept {
  static const LoopDevices category;
  return category;
}

std::error_code LoopDeviceError(unsigned number) noexcept {
  return {static_cast<int>(number) + 1, LoopDeviceCategory()};
}

// Call this straight after the failed call, since any later library call may change errno.
std::error_code LastOsError() noexcept { return OsError(errno); }

}  // namespace platform
