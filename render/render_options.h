// SPDX-License-Identifier: MIT
// The command line of burning-ship-render, read into what it asks for.
#pragma once

#include "fractal/view.h"
#include "picture_rows.h"
#include "pngfile/view_chunks.h"
#include "toolkit/exceptions.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The sides that a client size may have: beyond this a picture is no longer a window's.
inline constexpr int kLargestClientSide = pngfile::kLargestClientSide;

// What stands for standard output as the output file.
inline constexpr std::string_view kStandardOutput = "-";

// The most threads --threads takes: far more than any machine's CPUs, few enough to start.
inline constexpr int kMostThreads = 1024;

struct PictureSize {
    int width = 0;
    int height = 0;
};

struct RenderOptions {
    // The main window's client size unless the command line gives another (clientGiven) or
    // --from does.
    int clientWidth = 0;
    int clientHeight = 0;
    bool clientGiven = false;
    PictureArea area = PictureArea::PaintArea;
    bool fullGridGiven = false;
    // --size: exactly this picture, every pixel a grid point, the grid centre at half each side.
    std::optional<PictureSize> size;
    // The view: each part given, else --from's, else the button's.
    std::optional<fractal::ViewNumber> scale;
    std::optional<std::pair<fractal::ViewNumber, fractal::ViewNumber>> origin;
    std::optional<int> steps;
    std::string from; // a picture whose text chunks give the view; empty for none
    // kStandardOutput for standard output.
    std::string output;
    // The threads that draw and compress the rows; 0 for one per CPU the process may use.
    int threads = 0;
    bool help = false;
    bool version = false;
};

// A command line that asks for nothing sensible; what() says what is wrong with it.
class UsageError : public toolkit::Exception {
public:
    using Exception::Exception;
};

// arguments: those after the program's name. Throws UsageError.
[[nodiscard]] RenderOptions ParseRenderOptions(std::span<const std::string_view> arguments);

// "WIDTHxHEIGHT", each side 1 to kLargestClientSide in decimal digits. Throws UsageError, which
// calls it the noun ("client size", "size").
void ParseClientSize(std::string_view text, int& width, int& height);
void ParseSize(std::string_view text, int& width, int& height, std::string_view noun);

// What --help prints.
[[nodiscard]] std::string RenderUsage();
