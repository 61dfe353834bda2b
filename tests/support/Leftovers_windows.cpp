#include "platform/WindowsApi.hpp"

#include "tests/support/Leftovers.hpp"

namespace testsupport {
namespace {

// The time a process started, in 100-nanosecond steps since 1601, or 0 when it cannot be read.
unsigned long long StartTime(HANDLE process) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::string OwnIdentity() {
  return std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(StartTime(::GetCurrentProcess()));
}

bool Runs(const std::string& identity) {
  const std::size_t dash = identity.find('-');
  if (dash > 10) return false;  // no process has so long an id
  const unsigned long long id = std::stoull(identity.substr(0, dash));
  if (id > MAXDWORD) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another's: running
  DWORD status = 0;
  const bool runs = ::GetExitCodeProcess(process, &status) && status == STILL_ACTIVE &&
                    std::to_string(StartTime(process)) == identity.substr(dash + 1);
  ::CloseHandle(process);
  return runs;
}

// The temporary folder is the user's own.
bool OwnedByThisAccount(const std::filesystem::path&) { return true; }

std::vector<std::string> MountsUnder(const std::filesystem::path&) { return {}; }
void Unmount(const std::filesystem::path&, Released&) {}
std::vector<AttachedLoop> LoopDevices() { return {}; }
bool Detach(const std::string&) { return false; }

void RemoveTree(const std::filesystem::path& folder, std::error_code& error) {
  error.clear();
  const std::wstring path =
      folder.wstring().rfind(L"\\\\?\\", 0) == 0
          ? folder.wstring()
          : L"\\\\?\\" + std::filesystem::absolute(folder).make_preferred().wstring();
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RemoveTree(child, error);
      } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::RemoveDirectoryW(child.c_str());  // a link to a folder: the link alone
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  if (!::RemoveDirectoryW(path.c_str())) {
    const DWORD reason = ::GetLastError();
    if (reason != ERROR_FILE_NOT_FOUND && !error) {
      error = std::error_code(static_cast<int>(reason), std::system_category());
    }
  }
}

}  // namespace testsupport
