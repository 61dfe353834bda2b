// The command line as each OS hands it over, and the OS's own words. Names the ANSI code page
// cannot hold, Greek and CJK together, reach the program as typed: on
// Windows it reads its arguments as UTF-16, whatever code page the system honours. (The files
// with such names are made by the program itself: the C++ library's narrow paths on Windows go
// through the ANSI code page.)
#include <gtest/gtest.h>

#if defined(_WIN32)
#include "platform/WindowsApi.hpp"

#include "platform/Utf16.hpp"
#endif

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/cli/CliProgram.hpp"
#include "tests/keydata/ModifierFixture.hpp"

namespace {

using Utf8ArgumentsTest = testsupport::ModifierTest;
using testsupport::Bytes;

// The programs to try: the one built, and on Windows a copy whose manifest no longer asks for
// the UTF-8 code page, as Windows before 10 version 1903 runs it.
std::vector<std::string> Programs(const std::string& folder) {
  std::vector<std::string> programs = {testsupport::CliProgram()};
#if defined(_WIN32)
  Bytes bytes = testsupport::ReadAll(testsupport::CliProgram());
  const std::string asked = ">UTF-8</activeCodePage>";
  const std::string ignored = ">xxxxx</activeCodePage>";  // the same length
  const auto at = std::search(bytes.begin(), bytes.end(), asked.begin(), asked.end());
  if (at == bytes.end()) return {};
  std::copy(ignored.begin(), ignored.end(), at);
  testsupport::WriteAll(folder + "older-windows.exe", bytes);
  programs.push_back(folder + "older-windows.exe");
#else
  static_cast<void>(folder);
#endif
  return programs;
}

TEST_F(Utf8ArgumentsTest, NamesOutsideTheAnsiCodePageWork) {
  const std::string folder = dir.Path().string() + "/";
  const std::vector<std::string> programs = Programs(folder);
  ASSERT_FALSE(programs.empty()) << "no code page in the manifest";
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const auto RunCli = [&](std::vector<std::string> args) {
      args.insert(args.begin(), program);
      return testsupport::RunProcess(args);
    };
    const std::string volume = MakeVolume();
    const std::string backup =
        folder + "\xe9\x8d\xb5-\xce\xba\xce\xbb\xce\xb5\xce\xb9\xce\xb4\xce\xaf.bak";  // 鍵-κλειδί
    ASSERT_EQ(RunCli({"backup", volume, backup}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(backup.c_str())))))
        << "the backup has the name as typed";
    const testsupport::ProcessResult shown = RunCli({"show", backup});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, RunCli({"show", volume}).out);
    EXPECT_EQ(RunCli({"restore", "--yes", volume, backup}).exitCode, 0);

    const std::string missing = folder + "\xce\xb1\xce\xb2\xce\xb3.bxf";  // αβγ
    const testsupport::ProcessResult result = RunCli({"show", missing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("\xce\xb1\xce\xb2\xce\xb3.bxf\n"), std::string::npos)
        << testing::PrintToString(result.err);
    std::filesystem::remove(
        std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(backup.c_str()))));
  }
}

// Without a terminal to ask on, the refusal says so in the OS's word: a console on Windows.
TEST_F(Utf8ArgumentsTest, RefusalWithoutATerminalSaysWhatIsMissing) {
  const std::string volume = MakeVolume();
#if defined(_WIN32)
  const std::string missing = "console";
#else
  const std::string missing = "terminal";
#endif
  const testsupport::ProcessResult result = testsupport::RunCli({"randomize", volume});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Refusing to overwrite the second key block of " + volume +
                            " without confirmation: there is no " + missing +
                            " to ask on. Pass --yes to go ahead.\n");
}

#if defined(_WIN32)
// A command line that is not valid UTF-16 (a lone surrogate) names no file: it is refused as a
// usage error, never guessed at.
TEST_F(Utf8ArgumentsTest, ArgumentThatIsNotUnicodeIsRefused) {
  std::wstring commandLine =
      L"\"" + platform::ToUtf16Lossy(testsupport::CliProgram()) + L"\" swap \"x\xD800.bxf\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
  ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 0;
  ASSERT_TRUE(::GetExitCodeProcess(process.hProcess, &status));
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(status, 2u);
}
#endif

}  // namespace
