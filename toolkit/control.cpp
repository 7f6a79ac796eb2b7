// SPDX-License-Identifier: MIT
#include "toolkit/control.h"

#include "toolkit/form.h"

namespace toolkit {

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::Place(int& bound, int value)
{
    bound = value;
    if (parent_ != nullptr) {
        parent_->ControlMoved();
    }
}

void TControl::SetParent(TForm* parent)
{
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->InsertControl(this);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) {
        OnMouseDown(this, button, shift, x, y);
    }
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove) {
        OnMouseMove(this, shift, x, y);
    }
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) {
        OnMouseUp(this, button, shift, x, y);
    }
}

bool TControl::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    if (!OnMouseWheel) {
        wheelRemainder_ = 0;
        return false;
    }
    if ((delta < 0 && wheelRemainder_ > 0) || (delta > 0 && wheelRemainder_ < 0)) {
        wheelRemainder_ = 0;
    }
    // A window system's delta is an int of its own: summed in a wider type, no overflow.
    const long long total = static_cast<long long>(wheelRemainder_) + delta;
    const long long whole = total / kWheelDelta * kWheelDelta;
    wheelRemainder_ = static_cast<int>(total - whole);
    if (whole == 0) {
        return true;
    }
    bool handled = false;
    // Clamped to whole notches an int holds; no wheel turns that far in one event.
    constexpr long long kMost = 2147483520; // the largest multiple of 120 in an int
    const int notches = static_cast<int>(whole > kMost ? kMost : (whole < -kMost ? -kMost : whole));
    OnMouseWheel(this, shift, notches, Point{x, y}, handled);
    return handled;
}

void TControl::Changed()
{
    if (parent_ != nullptr) {
        parent_->ControlChanged(*this);
    }
}

} // namespace toolkit
