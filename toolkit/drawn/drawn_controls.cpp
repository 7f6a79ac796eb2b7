// SPDX-License-Identifier: MIT
// Input routing and keyboard focus among the toolkit-drawn buttons of one form.
#include "toolkit/drawn/drawn_controls.h"

#include "toolkit/button.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/tab_order.h"

namespace toolkit {

DrawnControls::DrawnControls(TForm& form, const TextRenderer& text)
{
    for (TButton* button : ButtonsInTabOrder(form)) {
        buttons_.push_back(std::make_unique<DrawnButton>(*button, form.ClientSurface(), text));
    }
    if (!buttons_.empty()) {
        buttons_.front()->SetFocused(windowFocused_);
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
}

void DrawnControls::PointerMoved(int x, int y)
{
    for (const auto& button : buttons_) {
        button->PointerMoved(x, y);
    }
}

void DrawnControls::PointerPressed(int x, int y)
{
    for (const auto& button : buttons_) {
        button->PointerPressed(x, y);
    }
}

void DrawnControls::PointerReleased(int x, int y)
{
    for (const auto& button : buttons_) {
        button->PointerReleased(x, y);
    }
}

void DrawnControls::PointerLeft()
{
    for (const auto& button : buttons_) {
        button->PointerLeft();
    }
}

void DrawnControls::KeyPressed(Key key)
{
    if (buttons_.empty()) {
        return;
    }
    if (key != Key::Tab) {
        buttons_[focus_]->KeyPressed(key);
    } else if (buttons_.size() > 1) {
        MoveFocus((focus_ + 1) % buttons_.size());
    }
}

void DrawnControls::MoveFocus(std::size_t to)
{
    buttons_[focus_]->SetFocused(false);
    focus_ = to;
    buttons_[focus_]->SetFocused(windowFocused_);
}

void DrawnControls::KeyReleased(Key key)
{
    if (DrawnButton* focused = FocusedButton()) {
        focused->KeyReleased(key);
    }
}

void DrawnControls::WindowFocusChanged(bool focused)
{
    windowFocused_ = focused;
    if (DrawnButton* button = FocusedButton()) {
        button->SetFocused(focused);
    }
}

} // namespace toolkit
