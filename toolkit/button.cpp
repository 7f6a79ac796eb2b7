// SPDX-License-Identifier: MIT
#include "toolkit/button.h"

#include "parallel/pool.h"

namespace toolkit {

void TButton::Click()
{
    if (OnClick) {
        OnClick(this);
    }
}

// An event of this button, though all that it asks of the toolkit for now is the workers.
void TButton::Pressed() // NOLINT(readability-convert-member-functions-to-static)
{
    parallel::Pool::Process().Wake();
}

} // namespace toolkit
