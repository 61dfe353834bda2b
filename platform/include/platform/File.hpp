// An existing file opened for reading, writing or both, held exclusively while it is open, or
// only read without holding it. New files are NewFile's.
//
// Promises: an open never creates, truncates or blocks (a FIFO is refused, not waited on); only
// regular files and block devices open; reads and writes move the whole buffer at the given offset
// or report an error; errors are values, never exceptions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace platform {

enum class FileAccess { ReadOnly, WriteOnly, ReadWrite };

// Whether an open takes the file's exclusive lock at once; or later, through Lock(), for a reader
// that must see Id() first (Deferred: read-only, and on Windows not readable before the lock);
// or, for a file that is only read, none: then others may open it meanwhile, and on Windows it
// opens while another program has it open, unless that program keeps everyone out.
enum class Locking { Exclusive, Deferred, None };

// Tells whether two opens reached the same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

class File {
 public:
  // A POSIX descriptor, or a Win32 HANDLE; each OS brings its own implementation file.
#if defined(_WIN32)
  using NativeHandle = void*;
#else
  using NativeHandle = int;
#endif

  File() noexcept = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`, passed to the OS byte for byte, and takes an exclusive lock on it; fails with
  // Errc::InUse while another opener holds the lock, and, for a block device, while the device
  // is in use. With Locking::None no lock is taken, and Windows shares the file with others;
  // Locking::Deferred takes FileAccess::ReadOnly alone (invalid_argument otherwise).
  [[nodiscard]] static std::error_code OpenExisting(const std::string& path, FileAccess access,
                                                    File& result,
                                                    Locking locking = Locking::Exclusive) noexcept;

  bool IsOpen() const noexcept;
  FileId Id() const noexcept { return id_; }

  // Takes the exclusive lock of a file opened with Locking::Deferred.
  [[nodiscard]] std::error_code Lock() noexcept;

  [[nodiscard]] std::error_code Size(std::uint64_t& size) const noexcept;
  [[nodiscard]] std::error_code ReadAt(std::uint64_t offset,
                                       std::span<std::uint8_t> buffer) const noexcept;
  [[nodiscard]] std::error_code WriteAt(std::uint64_t offset,
                                        std::span<const std::uint8_t> buffer) noexcept;
  // Waits until written data has reached stable storage.
  [[nodiscard]] std::error_code Flush() noexcept;
  // Releases the handle and its lock; an error after writing means the data may not be stored.
  // The handle is released even when an error is returned.
  [[nodiscard]] std::error_code Close() noexcept;

 private:
  friend class NewFile;  // which makes its files in ways of its own
  // Which open a file without its lock, and ask the OS about a handle (FileExamination.hpp).
  friend std::error_code OpenToExamine(const std::string& path, File& result) noexcept;
  friend struct ExaminationAccess;
  friend std::error_code CheckNotInUse(const File& file) noexcept;  // platform/InUse.hpp
  File(NativeHandle handle, FileId id) noexcept : handle_(handle), id_(id) {}
  // Closes a handle being abandoned; each OS's implementation file brings it.
  static void Release(NativeHandle handle) noexcept;

#if defined(_WIN32)
  static constexpr NativeHandle kInvalid = nullptr;
#else
  static constexpr NativeHandle kInvalid = -1;
#endif
  NativeHandle handle_ = kInvalid;
  FileId id_;
};

}  // namespace platform
