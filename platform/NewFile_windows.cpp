// Windows has no file without a name: the new file is made under a temporary name of its own
// beside the target (CREATE_NEW, a DACL for the owner alone, shared with no other opener), and
// renamed to the target through its own handle once it is whole, by a rename that never replaces
// a file. The handle that wrote it names it or deletes it, so no other file can be put in its
// place in between.
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <bcrypt.h>

#include <array>
#include <vector>

#include "Directory.hpp"
#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/NewFile.hpp"
#include "platform/PathInfo.hpp"
#include "platform/Utf16.hpp"

namespace platform {
namespace {

using fault::Inject;
using fault::Step;

// Fails with file_exists when `path` names anything, a link that leads nowhere included: the
// link's own attributes are asked, not those of what it names.
std::error_code CheckNameFree(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return std::make_error_code(std::errc::file_exists);
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return {};
  return win32::FromWin32(error);
}

// "<target>.<16 hex digits>.tmp": beside the target, so that the rename stays on its volume,
// and recognisable as the target's should a kill leave it behind. The system's generator is
// asked directly: the name is no step of the run of its own.
std::error_code TemporaryNameFor(const std::string& path, std::string& temporary) {
  std::array<std::uint8_t, 8> random{};
  const NTSTATUS status =
      ::BCryptGenRandom(nullptr, random.data(), random.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) return win32::FromNtStatus(status);
  static constexpr char kDigits[] = "0123456789abcdef";
  temporary = path + '.';
  for (const std::uint8_t byte : random) {
    temporary += kDigits[byte >> 4];
    temporary += kDigits[byte & 0xF];
  }
  temporary += ".tmp";
  return {};
}

// DELETE access lets the handle rename the file and delete it; share mode 0 keeps every other
// opener out while it is written.
std::error_code CreateTemporary(const std::string& path, win32::Handle& handle, FileId& id) {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  win32::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (const std::error_code error = win32::OwnerOnlyDescriptor(descriptor)) return error;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
  handle.Reset(::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, &attributes, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return win32::LastError();
  return win32::IdentityOf(handle.Get(), id);
}

// The target as the rename takes it: a full path in the system's own form (\??\C:\...), since
// a relative one would be taken from the current folder.
std::error_code RenameTarget(const std::string& path, std::wstring& target) {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide, win32::WideForm::FullWithPrefix)) {
    return error;
  }
  target = L"\\??\\" + wide.substr(4);
  return {};
}

// Renames the open file; without ReplaceIfExists a name that is taken fails, and nothing is
// replaced.
std::error_code RenameOpenFile(HANDLE handle, const std::wstring& target) {
  const std::wstring& name = target;
  const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(size, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  name.copy(rename->FileName, name.size());
  if (!::SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(size))) {
    return win32::LastError();
  }
  return {};
}

// Marks the open file to be deleted when its handle closes.
bool DeleteOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace

std::error_code NewFile::Create(const std::string& path, NewFile& result) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (const std::error_code error = CheckNameFree(wide)) return error;
  if (const int injected = Inject(Step::Create)) return OsError(injected);
  NewFile made;
  made.path_ = path;
  win32::Handle handle;
  FileId id;
  // A random name is taken only by chance, or by a kill that left one behind: another try.
  std::error_code error;
  std::string temporary;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if ((error = TemporaryNameFor(path, temporary))) return error;
    error = CreateTemporary(temporary, handle, id);
    if (error != std::errc::file_exists) break;
  }
  if (error) return error;
  made.file_ = File(handle.Release(), id);
  made.temporary_ = std::move(temporary);
  made.id_ = id;
  fault::Record({Step::Create, id, path, 0, {}});
  result = std::move(made);
  return {};
}

std::error_code NewFile::Name(std::error_code& folderError) noexcept {
  folderError = {};
  if (named_ || !file_.IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  if (const int injected = Inject(Step::Link)) return OsError(injected);
  std::wstring target;
  if (const std::error_code error = RenameTarget(path_, target)) return error;
  if (const std::error_code error = RenameOpenFile(file_.handle_, target)) return error;
  fault::Record({Step::Link, id_, path_, 0, {}});
  return Named(folderError);
}

// The handle that made the file deletes it, so a file put under its temporary name by another
// program is never the one deleted.
void NewFile::Discard() noexcept {
  if (!named_ && !temporary_.empty()) {
    if (!file_.IsOpen() || !DeleteOnClose(file_.handle_)) {
      static_cast<void>(RemoveCreatedFile(temporary_, id_));
    }
  }
  temporary_.clear();
  static_cast<void>(file_.Close());
}

}  // namespace platform
