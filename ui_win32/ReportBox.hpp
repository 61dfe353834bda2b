// The window's message boxes, modal to it: the application's title, one OK button, and the icon
// and sound of what they say (a failure's, or news).
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>

#include "keydata/ModifyFlow.hpp"
#include "util/ProgramNames.hpp"

namespace ui_win32 {

inline constexpr wchar_t kApplicationTitle[] = L"" VEILBOX_PRODUCT_NAME;

enum class BoxKind { Information, Failure };

void ShowMessage(HWND owner, const std::string& text, BoxKind kind);

// A path as every box of the window shows it (UTF-8): isolated (util::IsolatedPath), so that it
// cannot reorder the words around it; a path left empty as keydata::TextId::NoFileNamed says.
std::string ShownPath(const std::string& path);

// The OS's reason as one line, without the line end some of its texts carry.
std::string ReasonText(const std::error_code& reason);

// A run's ending: "Finished." (naming the backup made, with the run's warnings beneath it when
// there are any, apart); a failure's
// message with the OS's reason beneath it, apart, where there is one; nothing for a run the user
// cancelled.
void ShowReport(HWND owner, const keydata::ModifyReport& report);

}  // namespace ui_win32
