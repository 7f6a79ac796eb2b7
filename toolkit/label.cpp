// SPDX-License-Identifier: MIT
#include "toolkit/label.h"

namespace toolkit {

// Equal text returns early, so Changed() runs only when the caption really differs.
void TLabel::SetCaption(std::string caption)
{
    if (caption == caption_) {
        return;
    }
    caption_ = std::move(caption);
    Changed();
}

} // namespace toolkit
