// SPDX-License-Identifier: MIT
#include "toolkit/button.h"

namespace toolkit {

void TButton::Click()
{
    if (OnClick) {
        OnClick(this);
    }
}

} // namespace toolkit
