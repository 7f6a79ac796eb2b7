// SPDX-License-Identifier: MIT
// The arguments of atspi_client.py's press: the program, and its frame and button by name and by
// size on the screen, as the stored description gives them.
#pragma once

#include "loaded_main_window.h"
#include "main_layout.h"

#include <sys/types.h>

#include <string>
#include <vector>

[[nodiscard]] inline std::vector<std::string> AtspiPressArguments(pid_t pid)
{
    const LoadedMainWindow loaded = LoadMainWindow();
    const MainLayout& layout = StoredMainLayout();
    const auto size = [](int width, int height) {
        return std::to_string(width) + "x" + std::to_string(height);
    };
    return {"press",
            std::to_string(pid),
            loaded.caption,
            size(layout.clientWidth, layout.clientHeight),
            loaded.buttonCaption,
            size(layout.button.Width(), layout.button.Height())};
}
