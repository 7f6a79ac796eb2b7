// SPDX-License-Identifier: MIT
// TLabel: a line of text on the form, such as a status line. It takes no focus and no keys.
#pragma once

#include "toolkit/control.h"

#include <string>
#include <string_view>

namespace toolkit {

class TLabel : public TControl {
public:
    static constexpr std::string_view kClassName = "TLabel";

    using TControl::TControl;

    [[nodiscard]] const std::string& Caption() const { return caption_; }
    // The form's window shows the new text at once.
    void SetCaption(std::string caption);

private:
    std::string caption_;
};

} // namespace toolkit
