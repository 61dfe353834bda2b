#include "AccessibleName.hpp"

#include "platform/WindowsApi.hpp"
// After windows.h, which they need.
#include <commctrl.h>
#include <oleacc.h>

#include "NamedAccessible.hpp"

namespace ui_win32 {
namespace {

constexpr UINT_PTR kNameSubclass = 2;

LRESULT CALLBACK AnswerWithName(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
  const auto* name = reinterpret_cast<const wchar_t*>(data);
  switch (message) {
    case WM_GETOBJECT:
      // Only the low 32 bits hold the object id, and OBJID_CLIENT is negative, so the cast makes
      // the comparison hold in 64-bit builds too.
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (NamedAccessible* object = NamedAccessible::Create(control, name)) {
          // The result holds its own reference for the asker.
          const LRESULT result =
              ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
          object->Release();
          return result;
        }
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(control, AnswerWithName, kNameSubclass);
      break;
  }
  return ::DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

bool GiveAccessibleName(HWND control, const wchar_t* name) {
  return ::SetWindowSubclass(control, AnswerWithName, kNameSubclass,
                             reinterpret_cast<DWORD_PTR>(name)) != FALSE;
}

}  // namespace ui_win32
