// Errors of the platform layer's own, beside the OS's errno values.
#pragma once

#include <system_error>

namespace platform {

enum class Errc {
  UnsupportedFileType = 1,  // not a regular file or block device
  IncompleteTransfer,       // a read or write ended before the whole buffer moved
  OffsetOutOfRange,         // offset plus length does not fit the OS's file offset
  InvalidPath,              // the path holds a NUL byte and cannot be passed on unchanged
  InvalidEncoding,          // the path is not valid UTF-8 (Windows takes paths as UTF-16)
  InUse,                    // another opener holds the file's lock
  FileReplaced,             // the path names another file than the one opened
  OpenElsewhere,            // another descriptor has the file open (platform/InUse.hpp)
  NoStateFolder,            // no environment variable names where the state folder goes
  StateFolderNotTrusted,    // a folder on the state folder's path another account could change
};

const std::error_category& PlatformCategory() noexcept;

// The file is the backing file of loop device /dev/loopN: the code's value is N + 1 (0 would be
// no error), so that the reason line names the device and how to let the file go.
const std::error_category& LoopDeviceCategory() noexcept;
std::error_code LoopDeviceError(unsigned number) noexcept;

inline std::error_code make_error_code(Errc e) noexcept {
  return {static_cast<int>(e), PlatformCategory()};
}

// The current errno as an error code.
std::error_code LastOsError() noexcept;

inline std::error_code OsError(int errnoValue) noexcept {
  return {errnoValue, std::generic_category()};
}

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::Errc> : std::true_type {};
