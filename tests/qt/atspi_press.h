// SPDX-License-Identifier: MIT
// The AT-SPI client of the tests (atspi_client.py, ATSPI_CLIENT), and the arguments of its press:
// the program, and its frame and button by name and by size on the screen, as the stored
// description gives them.
#pragma once

#include "loaded_main_window.h"
#include "main_layout.h"
#include "program_process.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs the client with these arguments; its status, its standard error in output.
inline int RunClient(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> command{"/usr/bin/python3", ATSPI_CLIENT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramProcess client(std::move(command));
    const std::optional<int> status = client.Wait(std::chrono::seconds(60));
    output = client.StandardError();
    return status.value_or(-1);
}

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
