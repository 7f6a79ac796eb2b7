// SPDX-License-Identifier: MIT
#include "main_layout.h"

#include "toolkit/stored_layout.h"

const MainLayout& StoredMainLayout()
{
    static const MainLayout layout = [] {
        const toolkit::StoredLayout stored = toolkit::ReadStoredLayout("TFORM1");
        return MainLayout{stored.clientWidth, stored.clientHeight, stored.BoundsOf("PaintBox1"),
                          stored.BoundsOf("Button1")};
    }();
    return layout;
}
