// SPDX-License-Identifier: MIT
#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/control.h"

#include <algorithm>

namespace toolkit {

namespace {

TApplication& ApplicationOf(TComponent* owner)
{
    auto* application = dynamic_cast<TApplication*>(owner);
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
    DestroyComponents();
}

void TForm::Show()
{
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
    ControlMoved();
}

void TForm::ControlMoved()
{
    Rect area;
    for (const TControl* control : controls_) {
        area = area.Union(control->BoundsRect());
    }
    surface_.SetContentArea(area);
}

} // namespace toolkit
