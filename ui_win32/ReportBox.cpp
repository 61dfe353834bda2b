#include "ReportBox.hpp"

#include "platform/Utf16.hpp"
#include "util/IsolatedPath.hpp"

namespace ui_win32 {
namespace {

constexpr char kApart[] = "\r\n\r\n";

std::string FailureText(const keydata::Failure& failure) {
  std::string text = keydata::Describe(failure, "\r\n", ShownPath);
  if (failure.reason) text += kApart + ReasonText(failure.reason);
  return text;
}

}  // namespace

std::string ShownPath(const std::string& path) {
  return path.empty() ? std::string(keydata::kNoFileNamed) : util::IsolatedPath(path);
}

std::string ReasonText(const std::error_code& reason) {
  std::string text = reason.message();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

void ShowMessage(HWND owner, const std::string& text, BoxKind kind) {
  const UINT icon = kind == BoxKind::Failure ? MB_ICONERROR : MB_ICONINFORMATION;
  ::MessageBoxW(owner, platform::ToUtf16Lossy(text).c_str(), kApplicationTitle,
                MB_OK | MB_APPLMODAL | icon);
}

void ShowReport(HWND owner, const keydata::ModifyReport& report) {
  using Ending = keydata::ModifyReport::Ending;
  switch (report.ending) {
    case Ending::Cancelled:
      return;
    case Ending::Finished:
      ShowMessage(owner,
                  report.warnings.empty()
                      ? std::string(keydata::kFinishedText)
                      : keydata::kFinishedText + std::string(kApart) +
                            keydata::WarningsText(report.warnings, "\r\n", ShownPath),
                  BoxKind::Information);
      return;
    case Ending::Failed:
      if (report.failure) ShowMessage(owner, FailureText(*report.failure), BoxKind::Failure);
      return;
  }
}

}  // namespace ui_win32
