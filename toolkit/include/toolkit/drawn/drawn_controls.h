// SPDX-License-Identifier: MIT
// The toolkit-drawn controls of one form: moves the keyboard focus among them, paints them, and
// takes the window system's raw mouse and keys for the form, which routes them to the program's
// handlers (TForm::KeyDown, TForm::MouseDown...) before the drawn buttons see what is left. Back
// ends without native controls hold one per window and deliver their events here.
#pragma once

#include "toolkit/drawn/drawn_button.h"
#include "toolkit/drawn/drawn_label.h"
#include "toolkit/input.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace toolkit {

class TControl;
class TForm;

class DrawnControls {
public:
    DrawnControls(TForm& form, const TextRenderer& text);

    [[nodiscard]] const std::vector<std::unique_ptr<DrawnButton>>& Buttons() const
    {
        return buttons_;
    }
    // The button that holds the keyboard focus: the first in tab order, from the start.
    [[nodiscard]] DrawnButton* FocusedButton() const;

    void PaintAll() const;
    // What a control shows changed (FormPeer::ControlChanged): paints it again.
    void ControlChanged(const TControl& control) const;

    // The window system's mouse, in client pixels. The left button presses and clicks the drawn
    // buttons; the right button's press pops the context menu, as X11 desktops do.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // delta: in 120ths of a notch, positive away from the user (X11's button 4 is +120).
    void MouseWheel(TShiftState shift, int delta, int x, int y);
    void PointerLeft();
    // The window system's keys. The form sees each first (KeyPreview); what it leaves goes to
    // the focused button: Space presses it and clicks on release, Enter clicks at once, Tab
    // moves the focus. A press repeated while the key is held comes again as KeyDown.
    void KeyDown(TKey key, TShiftState shift);
    void KeyUp(TKey key, TShiftState shift);
    void CharTyped(char key);

    // The left button and the keys of the drawn buttons alone, as back ends that know no other
    // input deliver them; each is the raw event above.
    void PointerMoved(int x, int y);
    void PointerPressed(int x, int y);
    void PointerReleased(int x, int y);
    void KeyPressed(Key key);
    void KeyReleased(Key key);
    // The window gained or lost the keyboard focus.
    void WindowFocusChanged(bool focused);

private:
    void MoveFocus(std::size_t to);

    TForm& form_;
    std::vector<std::unique_ptr<DrawnButton>> buttons_;
    std::vector<std::unique_ptr<DrawnLabel>> labels_;
    std::size_t focus_ = 0;
    bool windowFocused_ = true;
};

} // namespace toolkit
