/*
 * Examines files without changing them: who owns one, how many hard links it has, its present
 * path, and which names in a folder share an ending. Files come in either as an open File or as a
 * path, and both ownership routes end in Judge, which compares owner SIDs copied into byte
 * vectors. Results go to out-parameters and failures come back as error codes, so an out-parameter
 * means something only when the code is empty.
 */
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <sddl.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/FileExamination.hpp"
#include "platform/Utf16.hpp"

namespace platform {

// Lends the handle held by a File to the functions here; the File still owns it, so it must not be
// closed through this.
struct ExaminationAccess {
  static HANDLE Handle(const File& file) { return static_cast<HANDLE>(file.handle_); }
};

namespace {

using Sid = std::vector<std::uint8_t>;

std::error_code OwnerOf(HANDLE handle, Sid& sid) {
  PSID owner = nullptr;
  win32::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  const DWORD rc = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                     nullptr, nullptr, nullptr, descriptor.Out());
  if (rc != ERROR_SUCCESS) return win32::FromWin32(rc);
  if (!owner || !::IsValidSid(owner)) return win32::FromWin32(ERROR_INVALID_SID);
  const auto* bytes = static_cast<const std::uint8_t*>(owner);
  // The owner SID points into the descriptor, which is freed on return, so its bytes are copied
  // out. Copies of exactly GetLengthSid bytes also let == compare two SIDs.
  sid.assign(bytes, bytes + ::GetLengthSid(owner));
  return {};
}

// Asks the process token, so a thread that impersonates another account still gets the account the
// process runs as.
std::error_code CurrentUser(Sid& sid) {
  win32::Handle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Out())) {
    return win32::LastError();
  }
  DWORD size = 0;
  // This call is meant to fail: with no buffer it only reports the size needed, which stays 0 if
  // even that could not be found out.
  static_cast<void>(::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size));
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
    return win32::LastError();
  }
  const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const std::uint8_t*>(user);
  sid.assign(bytes, bytes + ::GetLengthSid(user));
  return {};
}

// Gives the bare account name without its domain. A SID that no longer resolves, such as that of a
// deleted account, comes back in its S-1-... string form.
std::string AccountName(Sid& sid) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use{};
  if (::LookupAccountSidW(nullptr, sid.data(), name, &nameSize, domain, &domainSize, &use)) {
    return ToUtf8(std::wstring(name, nameSize));
  }
  win32::LocalMemory<LPWSTR> text;
  if (::ConvertSidToStringSidW(sid.data(), text.Out())) return ToUtf8(text.Get());
  return "an unknown account";
}

}  // namespace

std::error_code OpenToExamine(const std::string& path, File& result) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::Open)) return OsError(injected);
  // The link itself, not what it points to; shared with every other opener, as only read.
  win32::Handle handle(::CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return win32::LastError();
  FileId id;
  DWORD attributes = 0;
  if (const std::error_code error = win32::IdentityOf(handle.Get(), id, &attributes)) return error;
  // Because the open did not follow links, a reparse point shows up here as itself and is refused,
  // whatever kind it is.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return OsError(ELOOP);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || ::GetFileType(handle.Get()) != FILE_TYPE_DISK) {
    return Errc::UnsupportedFileType;
  }
  // The handle changes owner only here, after every check, so a failed call leaves result as it
  // was.
  result = File(handle.Release(), id);
  return {};
}

// Windows keeps no group or others write bits: what another account may write is in the DACL,
// and the owner is the account that made the file, which is what is checked.
namespace {

// Looks up all three SIDs before writing to ownership, but the link count comes last: if that
// query fails, the other fields are already set.
std::error_code Judge(HANDLE file, const File& volume, Ownership& ownership) {
  Sid owner, volumeOwner, user;
  if (const std::error_code error = OwnerOf(file, owner)) return error;
  if (const std::error_code error = OwnerOf(ExaminationAccess::Handle(volume), volumeOwner)) {
    return error;
  }
  if (const std::error_code error = CurrentUser(user)) return error;
  ownership.owner = AccountName(owner);
  // One match is enough. A file owned by the local system account passes whoever runs the program,
  // while one owned by another ordinary user passes only if that user also owns the volume's file.
  ownership.trusted = owner == user || owner == volumeOwner ||
                      ::IsWellKnownSid(owner.data(), WinBuiltinAdministratorsSid) ||
                      ::IsWellKnownSid(owner.data(), WinLocalSystemSid);
  ownership.othersMayWrite = false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return win32::LastError();
  ownership.links = info.nNumberOfLinks;
  return {};
}

}  // namespace

std::error_code OwnershipOf(const File& file, const File& volume, Ownership& ownership) noexcept {
  return Judge(ExaminationAccess::Handle(file), volume, ownership);
}

// Folders can be judged too, since FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open them, and a
// link is judged by its own owner rather than its target's.
std::error_code OwnershipAt(const std::string& path, const File& volume,
                            Ownership& ownership) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  // Its owner and links alone: no access to its bytes is asked for.
  const win32::Handle handle(
      ::CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return win32::LastError();
  return Judge(handle.Get(), volume, ownership);
}

std::error_code CurrentPathOf(const File& file, std::string& path) noexcept {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(ExaminationAccess::Handle(file), buffer.data(),
                                                static_cast<DWORD>(buffer.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return win32::LastError();
    // On success n leaves out the terminating NUL; when the buffer is too small it is the size
    // needed, NUL included. A path of 1500 characters first gives 1501, the buffer grows to 1502,
    // and the next call returns 1500, which fits.
    if (n < buffer.size()) {
      return ToUtf8Strict(win32::WithoutLongPrefix(std::wstring_view(buffer.data(), n)), path);
    }
    // A rename between two calls can make the path longer again, hence a loop rather than a single
    // second try.
    buffer.resize(n + 1);
  }
}

std::uint64_t FileSystemIdOf(const File& file) noexcept { return file.Id().device; }

std::error_code NamesEndingIn(const std::string& folder, std::string_view suffix,
                              std::vector<std::string>& names) noexcept {
  names.clear();
  std::wstring pattern;
  if (const std::error_code error = win32::WidePath(folder + "\\*", pattern)) return error;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder that does not exist counts as one with no matching names: success, with names
    // empty.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return win32::FromWin32(error);
  }
  // FindFirstFileW has already filled in the first entry, so it is handled before the next is
  // asked for.
  do {
    std::string name;
    // A name that has no strict UTF-8 form is passed over, and the search goes on.
    if (ToUtf8Strict(found.cFileName, name)) continue;
    // The name must be longer than the suffix: for ".bak", "a.bak" is listed but a file called
    // just ".bak" is not. Case counts, and folders are listed like files.
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.push_back(std::move(name));
  } while (::FindNextFileW(search, &found));
  // Read before FindClose, which may overwrite it. ERROR_NO_MORE_FILES is the normal end; after
  // any other error names holds only what was found so far.
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  return error == ERROR_NO_MORE_FILES ? std::error_code{} : win32::FromWin32(error);
}

}  // namespace platform
