// SPDX-License-Identifier: MIT
#include "window_layout.h"

#include "main_window_in_memory.h"

namespace {

WindowLayout ReadMainWindowLayout()
{
    // The form lives only for this call; the sizes are copied out as plain numbers.
    const MainWindowInMemory window;
    const TForm1& form = window.Form();
    return {form.ClientWidth(), form.ClientHeight(), form.PaintBox1->Width(),
            form.PaintBox1->Height()};
}

} // namespace

const WindowLayout& MainWindowLayout()
{
    // Initialised once even with several threads calling; if loading throws, the next call tries
    // again.
    static const WindowLayout layout = ReadMainWindowLayout();
    return layout;
}

std::string MainClientSize()
{
    const WindowLayout& layout = MainWindowLayout();
    return std::to_string(layout.clientWidth) + "x" + std::to_string(layout.clientHeight);
}
