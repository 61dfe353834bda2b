#include "ReportBox.hpp"

#include "keydata/Texts.hpp"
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
  return path.empty() ? keydata::Text(keydata::TextId::NoFileNamed) : util::IsolatedPath(path);
}

std::string ReasonText(const std::error_code& reason) {
  std::string text = reason.message();
  // Trims the end only: "Access is denied.\r\n" becomes "Access is denied.", and a message of
  // nothing but these characters becomes empty.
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
    case Ending::CompletedInstead:  // the notice has said so
      return;
    case Ending::Finished: {
      std::string text = keydata::FinishedText(report.backupPath, "\r\n", ShownPath);
      if (!report.notes.warnings.empty()) {
        text += kApart + keydata::WarningsText(report.notes.warnings, "\r\n", ShownPath);
      }
      ShowMessage(owner, text, BoxKind::Information);
      return;
    }
    case Ending::Failed:
      if (report.failure) ShowMessage(owner, FailureText(*report.failure), BoxKind::Failure);
      return;
  }
}

}  // namespace ui_win32
