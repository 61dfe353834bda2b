#include "platform/WindowsApi.hpp"

#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/PathInfo.hpp"

namespace platform {

std::error_code IdentityOf(const std::string& path, FileId& id) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::Examine)) return OsError(injected);
  // Attributes only, shared with every other opener, folders too: the question is which file
  // the path names, not whether it can be opened.
  const win32::Handle handle(
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return win32::LastError();
  return win32::IdentityOf(handle.Get(), id);
}

bool NamesBlockDevice(const std::string&) noexcept { return false; }

}  // namespace platform
