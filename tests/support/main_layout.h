// SPDX-License-Identifier: MIT
// The main window's layout as loading its stored description TFORM1 makes it, for the tests that
// place clicks or compare pictures; asked of the loaded window, never retyped.
#pragma once

#include "toolkit/geometry.h"

struct MainLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    toolkit::Rect paintArea; // in client coordinates
    toolkit::Rect button;

    [[nodiscard]] toolkit::Point ButtonCentre() const
    {
        return {button.left + button.Width() / 2, button.top + button.Height() / 2};
    }
};

// Loaded once, on the in-memory back end, from the embedded description.
[[nodiscard]] const MainLayout& StoredMainLayout();
