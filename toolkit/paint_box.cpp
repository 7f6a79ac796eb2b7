// SPDX-License-Identifier: MIT
#include "toolkit/paint_box.h"

#include "toolkit/form.h"

namespace toolkit {

Surface* TPaintBox::DeviceSurface()
{
    return Parent() == nullptr ? nullptr : &Parent()->ClientSurface();
}

} // namespace toolkit
