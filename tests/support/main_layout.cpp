// SPDX-License-Identifier: MIT
#include "main_layout.h"

#include "main_window_in_memory.h"

// Builds a window on the first call only, copies its rectangles and sizes, and returns the same
// object from then on.
const MainLayout& StoredMainLayout()
{
    static const MainLayout layout = [] {
        const MainWindowInMemory window;
        const TForm1& form = window.Form();
        return MainLayout{form.ClientWidth(), form.ClientHeight(), form.PaintBox1->BoundsRect(),
                          form.Button1->BoundsRect()};
    }();
    return layout;
}
