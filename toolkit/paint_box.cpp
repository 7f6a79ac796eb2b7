// SPDX-License-Identifier: MIT
#include "toolkit/paint_box.h"

#include "toolkit/form.h"

namespace toolkit {

// Borrows the parent's client surface, or gives null while there is no parent.
Surface* TPaintBox::DeviceSurface() const
{
    return Parent() == nullptr ? nullptr : &Parent()->ClientSurface();
}

} // namespace toolkit
