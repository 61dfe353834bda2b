// Windows keeps a file from every other opener by share mode 0: a volume that another Windows
// process of the same session holds open is refused, as a volume or as a data file, and left
// unchanged. (Wine enforces share modes within one session only, so the holder is a Windows
// program run by this one.)
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Errors.hpp"
#include "platform/Utf16.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Process.hpp"

namespace {

using keydata::KeyBlockAction;
using platform::ToUtf16;
using testsupport::Bytes;
using testsupport::ReadAll;

// hold_file.exe, holding `path` until this object goes.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!::CreatePipe(&childIn, &release_, &inherit, 0) ||
        !::CreatePipe(&ready_, &childOut, &inherit, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    ::SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(ready_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"hold_file \"" + ToUtf16(path) + L"\"";
    const std::wstring program = ToUtf16(testsupport::ProgramPath(HOLD_FILE_PROGRAM));
    const bool started =
        ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_) != 0;
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    if (!started) throw std::runtime_error("cannot start hold_file");
    char said[4] = {};
    DWORD n = 0;
    if (!::ReadFile(ready_, said, sizeof said, &n, nullptr) || std::string(said, n) != "held") {
      throw std::runtime_error("hold_file could not hold " + path);
    }
  }
  ~Holder() {
    ::CloseHandle(release_);  // its standard input ends, and it lets the file go
    ::WaitForSingleObject(process_.hProcess, 10000);
    ::CloseHandle(ready_);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  HANDLE release_ = nullptr;
  HANDLE ready_ = nullptr;
  PROCESS_INFORMATION process_{};
};

using ShareModeTest = testsupport::ModifierTest;

TEST_F(ShareModeTest, VolumeHeldByAnotherProcessIsLeftAlone) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string other = MakeFile("other.bxf", keydata::MinimumVolumeSize, 8);
  {
    Holder holder(volume);
    for (const KeyBlockAction action :
         {KeyBlockAction::SwapKeyBlocks, KeyBlockAction::PseudoRandomSecond}) {
      const auto failure = testsupport::Run(volume, action);
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(testsupport::Message(failure), testsupport::OpenVolumeFailed(volume));
      EXPECT_EQ(failure->reason, platform::Errc::InUse);
    }
    const auto failure = testsupport::Run(other, KeyBlockAction::RandomFromFile, volume);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), testsupport::OpenDataFailed(volume));
    EXPECT_EQ(failure->reason, platform::Errc::InUse);
  }
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(ReadAll(other), testsupport::Pattern(keydata::MinimumVolumeSize, 8));
  EXPECT_FALSE(testsupport::Run(volume).has_value()) << "not released";
}

}  // namespace
