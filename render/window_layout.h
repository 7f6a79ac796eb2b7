// SPDX-License-Identifier: MIT
// The main window's client size and paint area, as the form loaded from its stored description
// has them, so that the render draws the picture of the window that the program shows.
#pragma once

#include <string>

struct WindowLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    int paintWidth = 0;
    int paintHeight = 0;
};

// Loaded once, when first asked; throws toolkit::Exception when the description is missing or
// does not load.
[[nodiscard]] const WindowLayout& MainWindowLayout();

// The main window's client size as the command line writes one, such as "864x687".
[[nodiscard]] std::string MainClientSize();
