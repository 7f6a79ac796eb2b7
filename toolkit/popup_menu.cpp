// SPDX-License-Identifier: MIT
#include "toolkit/popup_menu.h"

#include "toolkit/control.h"
#include "toolkit/form.h"

#include <algorithm>

namespace toolkit {

TMenuItem::~TMenuItem()
{
    if (menu_ != nullptr) {
        menu_->Remove(this);
    }
}

void TMenuItem::Click()
{
    if (OnClick) {
        OnClick(this);
    }
}

TPopupMenu::~TPopupMenu()
{
    for (TMenuItem* item : items_) {
        item->menu_ = nullptr;
    }
    // Controls name their menu by pointer: none may keep one that is gone.
    if (auto* form = dynamic_cast<TForm*>(Owner())) {
        form->MenuDestroyed(*this);
    }
}

void TPopupMenu::Add(TMenuItem* item)
{
    if (item->menu_ != nullptr) {
        item->menu_->Remove(item);
    }
    items_.push_back(item);
    item->menu_ = this;
}

void TPopupMenu::Remove(TMenuItem* item)
{
    if (std::erase(items_, item) > 0) {
        item->menu_ = nullptr;
    }
}

void TPopupMenu::Popup(TForm& form, Point at)
{
    FormPeer* peer = form.Peer();
    if (peer == nullptr || items_.empty()) {
        return;
    }
    const std::optional<std::size_t> chosen = peer->ShowPopupMenu(*this, at);
    // The list is read again: the user's wait may have run other events.
    if (!chosen || *chosen >= items_.size()) {
        return;
    }
    TMenuItem* item = items_[*chosen];
    if (item->Enabled() && !item->IsSeparator()) {
        item->Click();
    }
}

} // namespace toolkit
