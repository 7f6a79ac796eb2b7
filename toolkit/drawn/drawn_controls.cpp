// SPDX-License-Identifier: MIT
// Input routing and keyboard focus among the toolkit-drawn controls of one form.
#include "toolkit/drawn/drawn_controls.h"

#include "toolkit/button.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/tab_order.h"

namespace toolkit {

namespace {

// Passes the window's mouse and key input on to the form and the drawn buttons, and keeps the
// keyboard focus among those buttons. Mouse input reaches the form and the whole list of buttons,
// each of which tests for itself whether the pointer is over it. A key goes to the form first, and
// what the form returns then goes to the button at focus_. That index has a meaning only while
// buttons_ is not empty. PointerMoved, PointerPressed, PointerReleased, KeyPressed and KeyReleased
// are simpler entries that end in the same routes.
TKey KeyCode(Key key)
{
    switch (key) {
    case Key::Space:
        return vkSpace;
    case Key::Enter:
        return vkReturn;
    case Key::Tab:
        return vkTab;
    case Key::Other:
        break;
    }
    return vkNone;
}

} // namespace

DrawnControls::DrawnControls(TForm& form, const TextRenderer& text) : form_(form)
{
    // The place in buttons_ is the place in the tab order, so MoveFocus can find the next button
    // by adding one to focus_.
    for (TButton* button : ButtonsInTabOrder(form)) {
        buttons_.push_back(std::make_unique<DrawnButton>(*button, form.ClientSurface(), text));
    }
    for (TControl* control : form.Controls()) {
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            labels_.push_back(std::make_unique<DrawnLabel>(*label, form.ClientSurface(), text));
        }
    }
    if (!buttons_.empty()) {
        buttons_.front()->SetFocused(windowFocused_);
        form_.SetActiveControl(&buttons_.front()->Button());
    }
}

DrawnButton* DrawnControls::FocusedButton() const
{
    return buttons_.empty() ? nullptr : buttons_[focus_].get();
}

void DrawnControls::PaintAll() const
{
    for (const auto& button : buttons_) {
        button->Paint();
    }
    for (const auto& label : labels_) {
        label->Paint();
    }
}

void DrawnControls::ControlChanged(const TControl& control) const
{
    for (const auto& label : labels_) {
        // Controls are matched by address, so a control that is neither a drawn label nor a drawn
        // button paints nothing here.
        if (&label->Label() == &control) {
            label->Paint();
        }
    }
    for (const auto& button : buttons_) {
        if (&button->Button() == &control) {
            button->Paint();
        }
    }
}

void DrawnControls::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // On a press the form hears first, so its control's OnMouseDown runs before the button's
    // Pressed. A release goes the other way round: the button's click runs before the form's
    // MouseUp.
    form_.MouseDown(button, shift, x, y);
    if (button == mbLeft) {
        for (const auto& drawn : buttons_) {
            drawn->PointerPressed(x, y);
        }
    } else if (button == mbRight) {
        (void)form_.ContextPopup(x, y);
    }
}

void DrawnControls::MouseMove(TShiftState shift, int x, int y)
{
    // The buttons not under the pointer need the move too, since that is how the one just left
    // drops its hover look.
    for (const auto& button : buttons_) {
        button->PointerMoved(x, y);
    }
    form_.MouseMove(shift, x, y);
}

void DrawnControls::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        for (const auto& drawn : buttons_) {
            drawn->PointerReleased(x, y);
        }
    }
    form_.MouseUp(button, shift, x, y);
}

void DrawnControls::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    (void)form_.MouseWheel(shift, delta, x, y);
}

void DrawnControls::PointerMoved(int x, int y)
{
    MouseMove({}, x, y);
}

void DrawnControls::PointerPressed(int x, int y)
{
    MouseDown(mbLeft, ssLeft, x, y);
}

void DrawnControls::PointerReleased(int x, int y)
{
    MouseUp(mbLeft, ssLeft, x, y);
}

void DrawnControls::PointerLeft()
{
    for (const auto& button : buttons_) {
        button->PointerLeft();
    }
}

void DrawnControls::KeyDown(TKey key, TShiftState shift)
{
    key = form_.KeyDown(key, shift);
    if (buttons_.empty() || key == vkNone) {
        return;
    }
    if (key == vkTab) {
        // With three buttons, focus_ 2 goes to (2 + 1) % 3 = 0. A lone button is left alone:
        // moving the focus onto itself would take it away first, which drops a held Space and
        // paints twice.
        if (buttons_.size() > 1) {
            MoveFocus((focus_ + 1) % buttons_.size());
        }
    } else if (key == vkSpace) {
        buttons_[focus_]->KeyPressed(Key::Space);
    } else if (key == vkReturn) {
        buttons_[focus_]->KeyPressed(Key::Enter);
    }
}

void DrawnControls::KeyUp(TKey key, TShiftState /*shift*/)
{
    if (DrawnButton* focused = FocusedButton(); focused != nullptr && key == vkSpace) {
        focused->KeyReleased(Key::Space);
    }
}

void DrawnControls::CharTyped(char key)
{
    (void)form_.CharTyped(key);
}

void DrawnControls::KeyPressed(Key key)
{
    // Key::Other stops here because KeyCode would turn it into vkNone, which the form's OnKeyDown
    // could then receive.
    if (key != Key::Other) {
        KeyDown(KeyCode(key), {});
    }
}

void DrawnControls::KeyReleased(Key key)
{
    KeyUp(KeyCode(key), {});
}

void DrawnControls::MoveFocus(std::size_t to)
{
    // The old button must let go before focus_ changes, as this also cancels a Space held on it.
    // The new one gets windowFocused_, so it shows no focus in an inactive window, though it still
    // becomes the form's active control.
    buttons_[focus_]->SetFocused(false);
    focus_ = to;
    buttons_[focus_]->SetFocused(windowFocused_);
    form_.SetActiveControl(&buttons_[focus_]->Button());
}

void DrawnControls::WindowFocusChanged(bool focused)
{
    windowFocused_ = focused;
    if (DrawnButton* button = FocusedButton()) {
        button->SetFocused(focused);
    }
}

} // namespace toolkit
