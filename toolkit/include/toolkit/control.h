// SPDX-License-Identifier: MIT
// TControl: a component placed on a form at a position and size in client pixels. It takes the
// mouse in its own client pixels: the form routes each event of the window system to the control
// under the pointer, or to the control that holds the mouse from a press to its release.
#pragma once

#include "toolkit/component.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"

namespace toolkit {

class TForm;
class TPopupMenu;

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    ~TControl() override;

    [[nodiscard]] int Left() const { return left_; }
    [[nodiscard]] int Top() const { return top_; }
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    [[nodiscard]] Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetLeft(int left) { Place(left_, left); }
    void SetTop(int top) { Place(top_, top); }
    void SetWidth(int width) { Place(width_, width); }
    void SetHeight(int height) { Place(height_, height); }
    void SetBounds(int left, int top, int width, int height)
    {
        SetLeft(left);
        SetTop(top);
        SetWidth(width);
        SetHeight(height);
    }

    [[nodiscard]] TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);

    // The menu that a right click on the control or the Menu key while it has the focus pops up;
    // without one, the form's own.
    [[nodiscard]] TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;

    // The form's routing calls these, with x, y in the control's client pixels.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // delta as the window system counts it, in 120ths of a notch: a high-resolution wheel's
    // small steps add up here, and OnMouseWheel sees whole notches only. A turn the other way
    // forgets the part notch. True when the wheel was used: the handler set its Handled, or
    // holds the part notch for later.
    bool MouseWheel(TShiftState shift, int delta, int x, int y);

protected:
    // Something the window shows of the control changed: the form's window shows it again.
    void Changed();

private:
    // Sets one of the bounds and tells the form, whose surface holds the controls' area.
    void Place(int& bound, int value);

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TForm* parent_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    int wheelRemainder_ = 0;
};

} // namespace toolkit
