// SPDX-License-Identifier: MIT
// TPopupMenu: a context menu, a component of the form that controls name as their PopupMenu. Its
// TMenuItem entries are components of the form too (a description names them, fields and handlers
// bind to them) listed in the menu in order. The form's window shows the menu and says which
// entry was chosen; the entry's OnClick runs then.
#pragma once

#include "toolkit/component.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class TForm;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
    static constexpr std::string_view kClassName = "TMenuItem";

    using TComponent::TComponent;
    ~TMenuItem() override;

    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    // The key that does the same, as text shown beside the caption ("Ctrl+S"); the form's key
    // handler does the work, the menu only shows it.
    [[nodiscard]] const std::string& ShortCut() const { return shortCut_; }
    void SetShortCut(std::string shortCut) { shortCut_ = std::move(shortCut); }
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // An entry captioned "-" is a line between entries, never chosen.
    [[nodiscard]] bool IsSeparator() const { return caption_ == "-"; }
    [[nodiscard]] TPopupMenu* Menu() const { return menu_; }

    TNotifyEvent OnClick;
    // Runs OnClick with the item as sender.
    void Click();

private:
    friend class TPopupMenu;

    std::string caption_;
    std::string shortCut_;
    bool enabled_ = true;
    TPopupMenu* menu_ = nullptr;
};

class TPopupMenu : public TComponent {
public:
    static constexpr std::string_view kClassName = "TPopupMenu";

    using TComponent::TComponent;
    ~TPopupMenu() override;

    [[nodiscard]] const std::vector<TMenuItem*>& Items() const { return items_; }
    // Appends the item, taking it from any menu it was in; its owner still frees it.
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    // The control (or form) whose right click or Menu key popped the menu last.
    [[nodiscard]] TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component) { popupComponent_ = component; }

    // Shows the menu at a point of the form's client area and waits for the user: the chosen
    // item, when one enabled was chosen, is clicked before this returns.
    void Popup(TForm& form, Point at);

private:
    std::vector<TMenuItem*> items_;
    TComponent* popupComponent_ = nullptr;
};

} // namespace toolkit
