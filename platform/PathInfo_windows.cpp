#include <windows.h>

#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/PathInfo.hpp"
#include "platform/Win32_windows.hpp"

namespace platform {

std::error_code IdentityOf(const std::string& path, FileId& id) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::Examine)) return OsError(injected);
  // Attributes only, shared with every other opener, folders too: the question is which file
  // the path names, not whether it can be opened.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  const std::error_code error = known ? std::error_code{} : win32::LastError();
  ::CloseHandle(handle);
  if (error) return error;
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return {};
}

}  // namespace platform
