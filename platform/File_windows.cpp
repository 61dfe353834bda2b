#include "platform/WindowsApi.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/File.hpp"

namespace platform {
namespace {

using fault::Inject;
using fault::Step;

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

// Closes a handle we are abandoning; its result cannot change what the caller reports.
void Discard(void* handle) noexcept { static_cast<void>(::CloseHandle(Native(handle))); }

DWORD DesiredAccess(FileAccess access) {
  switch (access) {
    case FileAccess::ReadOnly:
      return GENERIC_READ;
    case FileAccess::WriteOnly:
      return GENERIC_WRITE;
    case FileAccess::ReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

std::error_code IdentityOfHandle(HANDLE handle, FileId& id) {
  DWORD attributes = 0;
  if (const std::error_code error = win32::IdentityOf(handle, id, &attributes)) return error;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OsError(EISDIR);
  return {};
}

// Opened for its attributes alone, which another's share mode does not refuse.
std::error_code OpenProbe(const std::wstring& path, win32::Handle& handle) {
  if (const int injected = Inject(Step::Open)) return OsError(injected);
  handle.Reset(
      ::CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle) return {};
  const DWORD error = ::GetLastError();
  // A folder cannot be opened as a file; say so rather than "access denied".
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return OsError(EISDIR);
    }
  }
  return win32::FromWin32(error);
}

// The probe's file opened again, for reading or writing: the same file whatever happened to its
// name meanwhile. Share mode 0 (`locked`): while the handle is open, no other opener, of this
// program or another, may read or write the file, and an open of it fails; that is the lock.
// Otherwise others may read, write and rename it meanwhile.
std::error_code Reopen(HANDLE probe, DWORD access, bool locked, win32::Handle& handle) {
  if (locked) {
    if (const int injected = Inject(Step::Lock)) return OsError(injected);
  }
  const DWORD share = locked ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  handle.Reset(::ReOpenFile(probe, access, share, 0));
  if (handle) return {};
  return win32::LastError();
}

// Only files on a disk: no consoles, pipes or devices.
std::error_code CheckDiskFile(HANDLE handle, FileId& id) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return Errc::UnsupportedFileType;
  return IdentityOfHandle(handle, id);
}

bool FitsOffset(std::uint64_t offset, std::size_t length) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max());
  return offset <= kMax && length <= kMax - offset;
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

// The loop reads and writes share: moves the whole buffer, however the OS splits it, or fails.
template <typename Transfer>
std::error_code TransferAll(Step step, std::uint64_t offset, std::size_t length,
                            const Transfer& transfer) {
  if (!FitsOffset(offset, length)) return Errc::OffsetOutOfRange;
  std::size_t done = 0;
  while (done < length) {
    if (const int injected = Inject(step)) return OsError(injected);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    OVERLAPPED overlapped = At(offset + done);
    DWORD moved = 0;
    if (!transfer(done, chunk, moved, overlapped)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return Errc::IncompleteTransfer;
      return win32::FromWin32(error);
    }
    if (moved == 0) return Errc::IncompleteTransfer;
    done += moved;
  }
  return {};
}

}  // namespace

void File::Release(NativeHandle handle) noexcept { Discard(handle); }

std::error_code File::OpenExisting(const std::string& path, FileAccess access, File& result,
                                   Locking locking) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (locking == Locking::Deferred && access != FileAccess::ReadOnly) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // Opened for its attributes first, so that its type is known before it is read; then for
  // reading or writing, which for a lock is what takes it (Windows locks by the open itself).
  // Deferred, the probe waits for Lock().
  win32::Handle probe;
  if (const std::error_code error = OpenProbe(wide, probe)) return error;
  FileId id;
  if (const std::error_code error = CheckDiskFile(probe.Get(), id)) return error;
  if (locking != Locking::Deferred) {
    win32::Handle opened;
    if (const std::error_code error =
            Reopen(probe.Get(), DesiredAccess(access), locking == Locking::Exclusive, opened)) {
      return error;
    }
    probe = std::move(opened);
  }
  result = File(probe.Release(), id);
  return {};
}

// A deferred file is read-only; its probe is replaced by a locked reopen of the same file.
std::error_code File::Lock() noexcept {
  win32::Handle locked;
  if (const std::error_code error = Reopen(Native(handle_), GENERIC_READ, true, locked)) {
    return error;
  }
  Discard(std::exchange(handle_, locked.Release()));
  return {};
}

std::error_code File::Size(std::uint64_t& size) const noexcept {
  if (const int injected = Inject(Step::Size)) return OsError(injected);
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(Native(handle_), &value)) return win32::LastError();
  size = static_cast<std::uint64_t>(value.QuadPart);
  return {};
}

std::error_code File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const noexcept {
  return TransferAll(Step::Read, offset, buffer.size(),
                     [&](std::size_t done, DWORD chunk, DWORD& moved, OVERLAPPED& at) {
                       return ::ReadFile(Native(handle_), buffer.data() + done, chunk, &moved,
                                         &at) != 0;
                     });
}

std::error_code File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> buffer) noexcept {
  const std::error_code error = TransferAll(
      Step::Write, offset, buffer.size(),
      [&](std::size_t done, DWORD chunk, DWORD& moved, OVERLAPPED& at) {
        return ::WriteFile(Native(handle_), buffer.data() + done, chunk, &moved, &at) != 0;
      });
  if (!error) fault::Record({Step::Write, id_, {}, offset, buffer});
  return error;
}

std::error_code File::Flush() noexcept {
  if (const int injected = Inject(Step::Flush)) return OsError(injected);
  if (!::FlushFileBuffers(Native(handle_))) return win32::LastError();
  fault::Record({Step::Flush, id_, {}, 0, {}});
  return {};
}

std::error_code File::Close() noexcept {
  if (handle_ == kInvalid) return {};
  void* const handle = std::exchange(handle_, kInvalid);
  const int injected = Inject(Step::Close);
  const bool closed = ::CloseHandle(Native(handle)) != 0;
  if (injected) return OsError(injected);
  return closed ? std::error_code{} : win32::LastError();
}

}  // namespace platform
