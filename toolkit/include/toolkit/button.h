// SPDX-License-Identifier: MIT
// TButton: a push button. Clicking it, by pointer or key, calls OnClick with the button as sender.
#pragma once

#include "toolkit/control.h"
#include "toolkit/events.h"

#include <string>
#include <string_view>

namespace toolkit {

class TButton : public TControl {
public:
    static constexpr std::string_view kClassName = "TButton";

    using TControl::TControl;

    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    [[nodiscard]] int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

    TNotifyEvent OnClick;

    void Click();
    // The back end's word that the button went down, by pointer or key: its click comes with the
    // release. The process's workers are woken now, so that the click's drawing finds them
    // running.
    void Pressed();

private:
    std::string caption_;
    int tabOrder_ = -1;
};

} // namespace toolkit
