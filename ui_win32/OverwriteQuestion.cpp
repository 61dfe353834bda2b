#include "ui_win32/OverwriteQuestion.hpp"

#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <commctrl.h>

#include "ReportBox.hpp"
#include "keydata/Texts.hpp"
#include "platform/Utf16.hpp"

namespace ui_win32 {

keydata::OverwriteChoice AskOverwrite(HWND owner, const std::string& volumePath) {
  const std::wstring question =
      platform::ToUtf16Lossy(keydata::OverwriteQuestion(volumePath, "\r\n", ShownPath));
  // Cancel as one of ours, so that all three answers read in the program's language.
  const std::wstring backUp =
      platform::ToUtf16Lossy(keydata::Text(keydata::TextId::BackUpAndOverwrite));
  const std::wstring overwrite = platform::ToUtf16Lossy(keydata::Text(keydata::TextId::Overwrite));
  const std::wstring cancel = platform::ToUtf16Lossy(keydata::Text(keydata::TextId::Cancel));
  const TASKDIALOG_BUTTON answers[] = {
      {kBackUpAndOverwriteAnswer, backUp.c_str()},
      {kOverwriteAnswer, overwrite.c_str()},
      {IDCANCEL, cancel.c_str()},
  };
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // No hyperlinks: a path is shown as text, whatever it holds.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = kApplicationTitle;
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = question.c_str();
  config.cButtons = static_cast<UINT>(std::size(answers));
  config.pButtons = answers;
  config.nDefaultButton = IDCANCEL;
  int answer = IDCANCEL;
  if (FAILED(::TaskDialogIndirect(&config, &answer, nullptr, nullptr))) {
    return keydata::OverwriteChoice::Cancel;
  }
  switch (answer) {
    case kBackUpAndOverwriteAnswer:
      return keydata::OverwriteChoice::BackUpAndOverwrite;
    case kOverwriteAnswer:
      return keydata::OverwriteChoice::Overwrite;
    default:
      return keydata::OverwriteChoice::Cancel;
  }
}

}  // namespace ui_win32
