// SPDX-License-Identifier: MIT
// What the program's main window is once loaded from its description, on the in-memory back end:
// the values a real window must show, read from the program rather than retyped.
#pragma once

#include <string>

struct LoadedMainWindow {
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string caption;
    std::string buttonCaption;
};

[[nodiscard]] LoadedMainWindow LoadMainWindow();
