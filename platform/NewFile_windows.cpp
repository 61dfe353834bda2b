// Windows has no file without a name: the new file is made under a temporary name of its own
// beside the target (CREATE_NEW, a DACL for the owner alone), and renamed to the target only once
// it is whole, by a move that never replaces a file.
#include <windows.h>

#include <array>
#include <utility>

#include "platform/Directory.hpp"
#include "platform/Errors.hpp"
#include "platform/NewFile.hpp"
#include "platform/Random.hpp"
#include "platform/Win32_windows.hpp"

namespace platform {
namespace {

// Fails with file_exists when `path` names anything, a link that leads nowhere included: its
// own attributes are asked, not those of what it names.
std::error_code CheckNameIsFree(const std::string& path) {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    return std::make_error_code(std::errc::file_exists);
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return {};
  return win32::FromWin32(error);
}

// "<target>.<16 hex digits>.tmp": beside the target, so that the rename stays on its volume,
// and recognisable as the target's should a kill leave it behind.
std::error_code TemporaryNameFor(const std::string& path, std::string& temporary) {
  std::array<std::uint8_t, 8> random{};
  if (const std::error_code error = FillRandomBytes(random)) return error;
  static constexpr char kDigits[] = "0123456789abcdef";
  temporary = path + '.';
  for (const std::uint8_t byte : random) {
    temporary += kDigits[byte >> 4];
    temporary += kDigits[byte & 0xF];
  }
  temporary += ".tmp";
  return {};
}

// Whether `path` names the file `id`. Not a step of its own for the fault seam: the move before
// it stands for the naming as a whole.
bool Names(const std::wstring& path, FileId id) {
  const win32::Handle handle(
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle || !::GetFileInformationByHandle(handle.Get(), &info)) return false;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow} == id;
}

}  // namespace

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

std::error_code NewFile::Create(const std::string& path, NewFile& result) noexcept {
  if (const std::error_code error = CheckNameIsFree(path)) return error;
  NewFile created;
  std::string temporary;
  // A random name is taken only by chance, or by a kill that left one behind: another try.
  std::error_code error;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if ((error = TemporaryNameFor(path, temporary))) return error;
    error = File::CreateNew(temporary, created.file_);
    if (error != std::errc::file_exists) break;
  }
  if (error) return error;
  created.path_ = path;
  created.temporary_ = std::move(temporary);
  created.id_ = created.file_.Id();
  result = std::move(created);
  return {};
}

std::error_code NewFile::WriteAt(std::uint64_t offset,
                                 std::span<const std::uint8_t> bytes) noexcept {
  return file_.WriteAt(offset, bytes);
}

std::error_code NewFile::Flush() noexcept { return file_.Flush(); }

std::error_code NewFile::Name(std::error_code& folderError) noexcept {
  folderError.clear();
  if (named_) return {};
  if (!file_.IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  // The file is closed first: its handle shares nothing, so the move could not open it.
  if (const std::error_code error = file_.Close()) return error;
  std::wstring from;
  std::wstring to;
  if (const std::error_code error = win32::WidePath(temporary_, from)) return error;
  if (const std::error_code error = win32::WidePath(path_, to)) return error;
  // Without MOVEFILE_REPLACE_EXISTING: a name taken meanwhile fails, and nothing is replaced.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return win32::LastError();
  }
  temporary_.clear();
  // Between the close and the move another program could have put a file under the temporary
  // name: then the name now names that one, not ours.
  if (!Names(to, id_)) return Errc::FileReplaced;
  named_ = true;
  folderError = SyncFolderOf(path_);
  return {};
}

std::error_code NewFile::Remove() noexcept {
  if (!named_) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (const std::error_code error = RemoveCreatedFile(path_, id_)) return error;
  named_ = false;
  return {};
}

// Only the file this object made goes: another put under the temporary name meanwhile stays.
void NewFile::Discard() noexcept {
  if (named_ || temporary_.empty()) return;
  static_cast<void>(file_.Close());
  static_cast<void>(RemoveCreatedFile(temporary_, id_));
  temporary_.clear();
}

}  // namespace platform
