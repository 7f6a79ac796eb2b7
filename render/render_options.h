// SPDX-License-Identifier: MIT
// The command line of burning-ship-render, read into what it asks for.
#pragma once

#include "picture_rows.h"
#include "toolkit/exceptions.h"

#include <span>
#include <string>
#include <string_view>

// The sides that a client size may have: beyond this a picture is no longer a window's.
inline constexpr int kLargestClientSide = 100000;

// The most threads --threads takes: far more than any machine's CPUs, few enough to start.
inline constexpr int kMostThreads = 1024;

struct RenderOptions {
    // The main window's client size unless the command line gives another.
    int clientWidth = 0;
    int clientHeight = 0;
    PictureArea area = PictureArea::PaintArea;
    std::string output;
    // The threads that draw and compress the rows; 0 for one per CPU the process may use.
    int threads = 0;
    bool help = false;
};

// A command line that asks for nothing sensible; what() says what is wrong with it.
class UsageError : public toolkit::Exception {
public:
    using Exception::Exception;
};

// arguments: those after the program's name. Throws UsageError.
[[nodiscard]] RenderOptions ParseRenderOptions(std::span<const std::string_view> arguments);

// "WIDTHxHEIGHT", each side 1 to kLargestClientSide in decimal digits. Throws UsageError.
void ParseClientSize(std::string_view text, int& width, int& height);

// What --help prints.
[[nodiscard]] std::string RenderUsage();
