/*
 * Runs a program through CreateProcessW with its standard streams on files in a TempDir, and
 * returns its exit code and output. The argument and environment lists are first turned into the
 * single command line and the single block that Windows takes. The capture files are read only
 * after the process has ended, so the output needs no reader while it runs.
 */
#include "platform/WindowsApi.hpp"

#include <stdexcept>

#include "platform/Utf16.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempDir.hpp"

namespace testsupport {

namespace {

using platform::ToUtf16Lossy;

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& argument) {
  // Backslashes alone need no quotes, as they are special only before a double quote. An empty
  // argument must be quoted, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') ++i, ++backslashes;
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  return quoted + L"\"";
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the started program could not use it as a
  // standard stream.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a capture file");
  return handle;
}

// What a program wrote, its CR LF line ends as LF, so tests compare it as on Linux.
std::string Slurp(const std::string& path) {
  std::string text;
  const HANDLE handle =
      ::CreateFileW(ToUtf16Lossy(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  ::CloseHandle(handle);
  std::string normal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc", and a CR that
    // ends the text stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normal += text[i];
  }
  return normal;
}

}  // namespace

// A path starting with a slash is put on drive Z:, so /build/app.exe becomes Z:\build\app.exe.
// Other paths only have their slashes turned.
std::string ProgramPath(const std::string& buildPath) {
  std::string path = buildPath;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::optional<std::vector<std::string>>& environment) {
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  {
    const HANDLE handle = Inheritable(ToUtf16Lossy(in), GENERIC_WRITE, CREATE_ALWAYS);
    DWORD written = 0;
    ::WriteFile(handle, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    ::CloseHandle(handle);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(ToUtf16Lossy(in), GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = Inheritable(ToUtf16Lossy(out), GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = Inheritable(ToUtf16Lossy(err), GENERIC_WRITE, CREATE_ALWAYS);

  // CreateProcessW may write into the command line, so it is built in a buffer of its own and
  // passed through the mutable data().
  std::wstring commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += Quoted(ToUtf16Lossy(argument));
  }
  // Each variable ends with a NUL and one more ends the block: A=1 and B=2 give A=1, NUL, B=2,
  // NUL, NUL. Without an environment a null pointer is passed and the program inherits the test's.
  std::wstring block;
  if (environment) {
    for (const std::string& variable : *environment) block += ToUtf16Lossy(variable) + L'\0';
    block += L'\0';
  }
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessW(ToUtf16Lossy(argv.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                       environment ? block.data() : nullptr, nullptr, &startup, &process) != 0;
  // The program has its own copies by now. Closing these before the check below releases them on
  // failure too.
  for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    ::CloseHandle(handle);
  }
  if (!started) throw std::runtime_error("cannot start " + argv.at(0));
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ProcessResult result;
  // Codes above the int range come out negative: 0xC0000005 becomes -1073741819.
  result.exitCode = static_cast<int>(code);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

}  // namespace testsupport
