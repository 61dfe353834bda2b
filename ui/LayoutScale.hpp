// Fits a form laid out in pixels for one font to the font at hand: finds the least factor k >= 1
// by which every position and size must grow for each caption to fit its room, and applies it.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace ui {

// A control whose caption must fit, and the room the form gives it (in the form's pixels).
struct CaptionRoom {
  QWidget* widget;
  QRect room;  // for a label: up to the control it must not reach
};

// The least k >= 1 (in steps of 1/64) at which every caption fits its room scaled by k.
double RequiredScale(const std::vector<CaptionRoom>& captions);

// Scales `form`'s fixed client size and every child's geometry by k; labels then take the size
// of their text at their scaled place.
void ApplyScale(QWidget* form, QSize designSize, double k);

}  // namespace ui
