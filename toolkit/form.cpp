// SPDX-License-Identifier: MIT
#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/popup_menu.h"

#include <algorithm>

namespace toolkit {

namespace {

// Holds a form's controls and surface, steers mouse and key input to the controls, and talks to
// the window through a peer. Mouse input goes to the control captured by the first press, or else
// to the one under the pointer, in coordinates relative to that control. Controls enter and leave
// through InsertControl and RemoveControl, which also keep the content area up to date. What is
// drawn gathers on surface_ until Present hands the dirty part to the peer.
TApplication& ApplicationOf(TComponent* owner)
{
    auto* application = dynamic_cast<TApplication*>(owner);
    // With an owner that is null or not a TApplication, the global Application is dereferenced, so
    // it must exist before such a form is built.
    return application != nullptr ? *application : *Application;
}

} // namespace

TForm::TForm(TComponent* owner)
    : TComponent(owner), application_(ApplicationOf(owner)),
      surface_(0, 0, ToPixel(application_.Widgets().ButtonFaceColor()))
{}

TForm::~TForm()
{
    // The peer refers to the controls, and the controls to the form.
    peer_.reset();
    // Done in the body, while the members still exist: a control's destructor calls RemoveControl,
    // which uses controls_ and surface_.
    DestroyComponents();
}

void TForm::Show()
{
    // The peer is made on the first Show and kept, since Close merely hides it.
    if (!peer_) {
        peer_ = application_.Widgets().CreateFormPeer(*this);
    }
    peer_->Show();
}

void TForm::Close()
{
    if (peer_) {
        peer_->Hide();
    }
    if (application_.MainForm() == this) {
        application_.Terminate();
    }
}

void TForm::ClientResized(int width, int height)
{
    surface_.Resize(width, height);
}

void TForm::Present()
{
    const Rect dirty = surface_.TakeDirty();
    if (peer_ && !dirty.IsEmpty()) {
        peer_->Present(dirty);
    }
}

void TForm::InsertControl(TControl* control)
{
    controls_.push_back(control);
    ControlMoved();
}

void TForm::RemoveControl(TControl* control)
{
    std::erase(controls_, control);
    // No pointer to the control may stay behind, as it may be in its destructor. held_ is left as
    // it is, so until the last button is up a further press does not capture another control.
    if (activeControl_ == control) {
        activeControl_ = nullptr;
    }
    if (capture_ == control) {
        capture_ = nullptr;
    }
    ControlMoved();
}

void TForm::ControlChanged(TControl& control)
{
    if (peer_) {
        peer_->ControlChanged(control);
    }
}

void TForm::MenuDestroyed(const TPopupMenu& menu)
{
    for (TControl* control : controls_) {
        if (control->PopupMenu() == &menu) {
            control->SetPopupMenu(nullptr);
        }
    }
    if (popupMenu_ == &menu) {
        popupMenu_ = nullptr;
    }
}

TControl* TForm::ControlAt(int x, int y) const
{
    // Searched from the back, so where controls overlap the one inserted last gets the input.
    const auto found = std::find_if(controls_.rbegin(), controls_.rend(),
                                    [x, y](TControl* c) { return c->BoundsRect().Contains(x, y); });
    return found == controls_.rend() ? nullptr : *found;
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Just the first button pressed chooses the control; a second one pressed during the hold goes
    // to the same control, wherever the pointer is by then. For a control at (40, 20), a press at
    // (50, 30) arrives as (10, 10).
    if (held_.Empty()) {
        capture_ = ControlAt(x, y);
    }
    held_ = held_ | ButtonFlag(button);
    if (capture_ != nullptr) {
        capture_->MouseDown(button, shift, x - capture_->Left(), y - capture_->Top());
    }
}

void TForm::MouseMove(TShiftState shift, int x, int y)
{
    TControl* target = capture_ != nullptr ? capture_ : ControlAt(x, y);
    if (target != nullptr) {
        target->MouseMove(shift, x - target->Left(), y - target->Top());
    }
}

void TForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Saved because capture_ may be cleared before the call. With left and right both down,
    // releasing left keeps the capture and releasing right ends it, and the control hears both.
    TControl* target = capture_;
    held_ = held_.Without(ButtonFlag(button));
    // The hold ends before the handler runs, which may open a window that takes the mouse.
    if (held_.Empty()) {
        capture_ = nullptr;
    }
    if (target != nullptr) {
        target->MouseUp(button, shift, x - target->Left(), y - target->Top());
    }
}

bool TForm::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    TControl* target = capture_ != nullptr ? capture_ : ControlAt(x, y);
    return target != nullptr &&
           target->MouseWheel(shift, delta, x - target->Left(), y - target->Top());
}

void TForm::CancelMouseCapture()
{
    capture_ = nullptr;
    held_ = {};
}

bool TForm::ContextPopup(int x, int y)
{
    TControl* control = ControlAt(x, y);
    // A control without a menu of its own falls back to the form's menu, with the form as the
    // source.
    if (control != nullptr && control->PopupMenu() != nullptr) {
        return PopupAt(control, control->PopupMenu(), {x, y});
    }
    return PopupAt(this, popupMenu_, {x, y});
}

bool TForm::PopupAt(TComponent* source, TPopupMenu* menu, Point at)
{
    if (menu == nullptr) {
        return false;
    }
    // The menu takes the mouse: the release of the press that opened it goes to the menu.
    CancelMouseCapture();
    menu->SetPopupComponent(source);
    menu->Popup(*this, at);
    return true;
}

TKey TForm::KeyDown(TKey key, TShiftState shift)
{
    // The form sees the key if it previews keys or has no active control to take them.
    if (OnKeyDown && (keyPreview_ || activeControl_ == nullptr)) {
        OnKeyDown(this, key, shift);
    }
    const bool menuKey = (key == vkApps && shift.Modifiers().Empty()) ||
                         (key == vkF10 && shift.Modifiers() == ssShift);
    if (!menuKey) {
        return key;
    }
    TControl* control = activeControl_;
    if (control != nullptr && control->PopupMenu() != nullptr) {
        // The keyboard gives no position, so the menu opens at the control's centre: with left 10
        // and width 100, x is 10 + 100 / 2 = 60.
        const Rect bounds = control->BoundsRect();
        (void)PopupAt(control, control->PopupMenu(),
                      {bounds.left + bounds.Width() / 2, bounds.top + bounds.Height() / 2});
    } else {
        const Rect at = control != nullptr ? control->BoundsRect() : surface_.Bounds();
        (void)PopupAt(this, popupMenu_, {at.left + at.Width() / 2, at.top + at.Height() / 2});
    }
    // The menu key counts as used even when there was no menu to open.
    return 0;
}

char TForm::CharTyped(char key)
{
    if (OnKeyPress && (keyPreview_ || activeControl_ == nullptr)) {
        OnKeyPress(this, key);
    }
    return key;
}

void TForm::ControlMoved()
{
    // Built afresh from the controls present, because a running union could grow but not shrink
    // when one moves inward or leaves.
    Rect area;
    for (const TControl* control : controls_) {
        area = area.Union(control->BoundsRect());
    }
    surface_.SetContentArea(area);
}

} // namespace toolkit
