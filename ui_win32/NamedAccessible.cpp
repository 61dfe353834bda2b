/*
 * Wraps the system's accessible object for a window's client area so that it gives a name of our
 * own. Create obtains the standard object and hands it to the wrapper, which keeps it for as long
 * as it lives and forwards most calls to it. The object's own name, the window handle and the
 * reference count are dealt with here.
 */
#include "NamedAccessible.hpp"

#include <utility>

namespace ui_win32 {

NamedAccessible* NamedAccessible::Create(HWND window, std::wstring name) {
  ComPtr<IAccessible> standard;
  // The standard object is made first, so that on failure there is no wrapper to free.
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(standard.Receive())))) {
    return nullptr;
  }
  // The count begins at 1, which is the caller's reference, so no AddRef is needed here.
  return new NamedAccessible(window, std::move(standard), std::move(name));
}

// Private, like the destructor: objects are made on the heap by Create and end in Release, as its
// delete this requires.
NamedAccessible::NamedAccessible(HWND window, ComPtr<IAccessible> standard, std::wstring name)
    : window_(window), standard_(std::move(standard)), name_(std::move(name)) {}

// Both bases derive from IUnknown, so a plain conversion to it would be ambiguous. IUnknown is
// answered through the IAccessible base each time, because COM tells whether two pointers are one
// object by comparing that pointer. The casts also matter for IOleWindow, whose part of the object
// lies at another address.
HRESULT NamedAccessible::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (id == __uuidof(IOleWindow)) {
    *object = static_cast<IOleWindow*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The pointer handed out is a reference the client must release; a failed query adds none.
  AddRef();
  return S_OK;
}

ULONG NamedAccessible::AddRef() { return ++references_; }

ULONG NamedAccessible::Release() {
  // The count is copied first, since references_ cannot be read once the object is deleted.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The four IDispatch calls go to the same object, so a member number from GetIDsOfNames is one
// that its Invoke knows.
HRESULT NamedAccessible::GetTypeInfoCount(UINT* count) {
  return standard_->GetTypeInfoCount(count);
}
HRESULT NamedAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
  return standard_->GetTypeInfo(index, locale, info);
}
HRESULT NamedAccessible::GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                       DISPID* ids) {
  return standard_->GetIDsOfNames(id, names, count, locale, ids);
}
HRESULT NamedAccessible::Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                UINT* argumentError) {
  return standard_->Invoke(member, id, locale, flags, parameters, result, exception, argumentError);
}

HRESULT NamedAccessible::get_accName(VARIANT child, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  // Only the object itself has our name. A VT_I4 child of 0, CHILDID_SELF, gets it; a child of 1,
  // or another variant type, is left to the standard object.
  if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
  *name = ::SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
  // The client owns the string and frees it, so each call allocates a new one; null here means
  // that the allocation failed.
  return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

// From here to accDoDefaultAction, arguments and result codes pass through unchanged, so a client
// sees the control's real role, state and place, and the system's own errors.
HRESULT NamedAccessible::get_accParent(IDispatch** parent) {
  return standard_->get_accParent(parent);
}
HRESULT NamedAccessible::get_accChildCount(LONG* count) {
  return standard_->get_accChildCount(count);
}
HRESULT NamedAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return standard_->get_accChild(child, object);
}
HRESULT NamedAccessible::get_accValue(VARIANT child, BSTR* value) {
  return standard_->get_accValue(child, value);
}
HRESULT NamedAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return standard_->get_accDescription(child, description);
}
HRESULT NamedAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return standard_->get_accRole(child, role);
}
HRESULT NamedAccessible::get_accState(VARIANT child, VARIANT* state) {
  return standard_->get_accState(child, state);
}
HRESULT NamedAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return standard_->get_accHelp(child, help);
}
HRESULT NamedAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  return standard_->get_accHelpTopic(file, child, topic);
}
HRESULT NamedAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return standard_->get_accKeyboardShortcut(child, shortcut);
}
HRESULT NamedAccessible::get_accFocus(VARIANT* child) { return standard_->get_accFocus(child); }
HRESULT NamedAccessible::get_accSelection(VARIANT* children) {
  return standard_->get_accSelection(children);
}
HRESULT NamedAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return standard_->get_accDefaultAction(child, action);
}
HRESULT NamedAccessible::accSelect(LONG flags, VARIANT child) {
  return standard_->accSelect(flags, child);
}
HRESULT NamedAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                     VARIANT child) {
  return standard_->accLocation(left, top, width, height, child);
}
HRESULT NamedAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  return standard_->accNavigate(direction, start, end);
}
HRESULT NamedAccessible::accHitTest(LONG left, LONG top, VARIANT* child) {
  return standard_->accHitTest(left, top, child);
}
HRESULT NamedAccessible::accDoDefaultAction(VARIANT child) {
  return standard_->accDoDefaultAction(child);
}
// This leaves name_ as it was, so get_accName goes on giving the name passed to Create.
HRESULT NamedAccessible::put_accName(VARIANT child, BSTR name) {
  return standard_->put_accName(child, name);
}
HRESULT NamedAccessible::put_accValue(VARIANT child, BSTR value) {
  return standard_->put_accValue(child, value);
}

// Gives the handle passed to Create, which is only stored: the wrapper does not destroy the
// window.
HRESULT NamedAccessible::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = window_;
  return S_OK;
}
HRESULT NamedAccessible::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

}  // namespace ui_win32
