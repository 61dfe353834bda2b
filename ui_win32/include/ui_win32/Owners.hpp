// Owners of the Windows objects the window holds, each of the one kind (platform/Owned.hpp) or,
// for a device context and COM, of its own.
#pragma once

#include "platform/WindowsApi.hpp"
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <utility>

#include "platform/Owned.hpp"

namespace ui_win32 {

using platform::win32::OwnedBy;

using Font = OwnedBy<HFONT, &::DeleteObject>;
using Icon = OwnedBy<HICON, &::DestroyIcon>;
// The files of one drop, as WM_DROPFILES hands them over.
using DroppedFiles = OwnedBy<HDROP, &::DragFinish>;
// What CommandLineToArgvW returns.
using ArgumentList = platform::win32::LocalMemory<LPWSTR*>;

// A window's device context, from GetDC, for as long as the object lives; a font selected into it
// through Select is taken out again first.
class WindowContext {
 public:
  explicit WindowContext(HWND window) noexcept : window_(window), context_(::GetDC(window)) {}
  ~WindowContext() {
    if (selected_ != nullptr) ::SelectObject(context_, selected_);
    if (context_ != nullptr) ::ReleaseDC(window_, context_);
  }
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;

  HDC Get() const noexcept { return context_; }
  void Select(HFONT font) noexcept {
    const HGDIOBJ before = ::SelectObject(context_, font);
    if (selected_ == nullptr) selected_ = before;
  }

 private:
  HWND window_;
  HDC context_;
  HGDIOBJ selected_ = nullptr;
};

// A COM interface pointer that holds one reference.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  // Where a function that hands out a reference puts it; drops the one held before.
  Interface** Receive() noexcept {
    Reset();
    return &pointer_;
  }
  void Reset() noexcept {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }

 private:
  Interface* pointer_ = nullptr;
};

// COM on this thread, in a single-threaded apartment, for as long as the object lives.
class ComApartment {
 public:
  ComApartment() noexcept
      : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialized_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialized_;
};

}  // namespace ui_win32
