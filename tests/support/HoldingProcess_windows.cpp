// Wine enforces share modes within one session only, so the holder is a Windows program that
// this one runs.
#include "platform/WindowsApi.hpp"

#include <stdexcept>

#include "platform/Utf16.hpp"
#include "tests/support/HoldingProcess.hpp"
#include "tests/support/Process.hpp"

namespace testsupport {

HoldingProcess::HoldingProcess(const std::string& path, By by) {
  // Both pipes start inheritable, then the parent's ends are taken out of inheritance: a child
  // with its own copy of `release` would never see its standard input end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr;
  HANDLE childOut = nullptr;
  HANDLE ready = nullptr;
  HANDLE release = nullptr;
  if (!::CreatePipe(&childIn, &release, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // Stored at once, so that Release can close it on the failure paths below.
  release_ = release;
  if (!::CreatePipe(&ready, &childOut, &inherit, 0)) {
    ::CloseHandle(childIn);
    Release();
    throw std::runtime_error("CreatePipe failed");
  }
  ::SetHandleInformation(release, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(ready, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // Lock and ExclusiveOpen pass no word, which hold_file takes as share mode 0.
  const wchar_t* sharing = by == By::OpenForWriting   ? L" write"
                           : by == By::OpenForReading ? L" read"
                                                      : L"";
  // A path C:\t\v with OpenForWriting gives: hold_file "C:\t\v" write. The string is not const
  // because CreateProcessW may modify its command line buffer.
  std::wstring commandLine = L"hold_file \"" + platform::ToUtf16Lossy(path) + L"\"" + sharing;
  const std::wstring program = platform::ToUtf16Lossy(ProgramPath(HOLD_FILE_PROGRAM));
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process) != 0;
  ::CloseHandle(childIn);
  ::CloseHandle(childOut);
  process_ = started ? process.hProcess : nullptr;
  thread_ = started ? process.hThread : nullptr;
  char said[4] = {};
  DWORD n = 0;
  // The parent's copy of `childOut` is closed by now, so a child that exits without a word makes
  // ReadFile fail instead of block. The four bytes take in "held" and leave the line end unread.
  const bool held = started && ::ReadFile(ready, said, sizeof said, &n, nullptr) &&
                    std::string(said, n) == "held";
  ::CloseHandle(ready);
  if (!held) {
    Release();
    throw std::runtime_error("hold_file could not hold " + path);
  }
}

HoldingProcess::~HoldingProcess() { Release(); }

void HoldingProcess::Release() {
  // Ends the child's standard input first; the wait after it is limited to ten seconds.
  if (release_ != nullptr) ::CloseHandle(release_);
  release_ = nullptr;
  if (process_ != nullptr) {
    ::WaitForSingleObject(process_, 10000);
    ::CloseHandle(process_);
    ::CloseHandle(thread_);
  }
  // Cleared handles make a second call do nothing.
  process_ = thread_ = nullptr;
}

}  // namespace testsupport
