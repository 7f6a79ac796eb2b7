// SPDX-License-Identifier: MIT
#include "window_layout.h"

#include "toolkit/stored_layout.h"

namespace {

WindowLayout ReadMainWindowLayout()
{
    const toolkit::StoredLayout stored = toolkit::ReadStoredLayout("TFORM1");
    const toolkit::Rect paint = stored.BoundsOf("PaintBox1");
    return {stored.clientWidth, stored.clientHeight, paint.Width(), paint.Height()};
}

} // namespace

const WindowLayout& MainWindowLayout()
{
    static const WindowLayout layout = ReadMainWindowLayout();
    return layout;
}

std::string MainClientSize()
{
    const WindowLayout& layout = MainWindowLayout();
    return std::to_string(layout.clientWidth) + "x" + std::to_string(layout.clientHeight);
}
