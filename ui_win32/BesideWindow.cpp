/*
 * Places a second window beside the main one within the monitor's work area, and keeps a dialog's
 * contents fitted as it is resized. GrowingLayout measures the gaps once, when constructed, and
 * Arrange reapplies them to the current client area, so construct it while the dialog still has
 * its intended layout.
 */
#include "ui_win32/BesideWindow.hpp"

#include <algorithm>

namespace ui_win32 {
namespace {

RECT ClientRectOf(HWND dialog, HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

void PlaceBeside(HWND window, HWND main, int width, int height, int narrowest) {
  RECT owner{};
  ::GetWindowRect(main, &owner);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  const int ownerWidth = owner.right - owner.left;
  const int free = (work.right - work.left) - ownerWidth;
  // The inner min keeps the lower bound from exceeding the upper, as clamp requires. With a work
  // area 1366 wide and a main window of 500, 866 are free: a wanted 900 with narrowest 600 becomes
  // 866. With less than 600 free it stays 600, and the windows may overlap.
  width = std::clamp(free, std::min(width, narrowest), width);
  const bool right = work.right - owner.right >= owner.left - work.left;
  // The main window moves over only as far as the other needs, and stays on the screen.
  int ownerLeft = owner.left;
  if (right && owner.right + width > work.right) ownerLeft = work.right - width - ownerWidth;
  if (!right && owner.left - width < work.left) ownerLeft = work.left + width;
  ownerLeft =
      std::clamp<int>(ownerLeft, work.left, std::max<int>(work.left, work.right - ownerWidth));
  if (ownerLeft != owner.left) {
    ::SetWindowPos(main, nullptr, ownerLeft, owner.top, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // At least as tall as the main window, but never taller than the work area, which keeps the next
  // clamp's bounds in order.
  height = std::min<int>(std::max<int>(height, owner.bottom - owner.top), work.bottom - work.top);
  const int top = std::clamp<int>(owner.top, work.top, work.bottom - height);
  const int left = std::clamp<int>(right ? ownerLeft + ownerWidth : ownerLeft - width, work.left,
                                   std::max<int>(work.left, work.right - width));
  ::SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

GrowingLayout::GrowingLayout(HWND dialog, int growing, int button)
    : growing_(growing), button_(button) {
  RECT client{};
  ::GetClientRect(dialog, &client);
  const RECT box = ClientRectOf(dialog, ::GetDlgItem(dialog, growing));
  const RECT close = ClientRectOf(dialog, ::GetDlgItem(dialog, button));
  // Used as four gaps to the client edges, not as a rectangle.
  margins_ = {box.left, box.top, client.right - box.right, client.bottom - box.bottom};
  // Distance from the client's bottom right corner to the button's top left: at client width 600 a
  // button at 510 gives 90, so at 800 it moves to 710.
  buttonFromCorner_ = {client.right - close.left, client.bottom - close.top};
}

void GrowingLayout::Arrange(HWND dialog) const {
  if (growing_ == 0) return;
  RECT client{};
  ::GetClientRect(dialog, &client);
  ::SetWindowPos(::GetDlgItem(dialog, growing_), nullptr, margins_.left, margins_.top,
                 std::max<int>(0, client.right - margins_.left - margins_.right),
                 std::max<int>(0, client.bottom - margins_.top - margins_.bottom),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(::GetDlgItem(dialog, button_), nullptr, client.right - buttonFromCorner_.x,
                 client.bottom - buttonFromCorner_.y, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace ui_win32
