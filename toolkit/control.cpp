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

} // namespace toolkit
