// SPDX-License-Identifier: MIT
#include "render_options.h"

#include "window_layout.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr std::string_view kClientOption = "--client";
constexpr std::string_view kThreadsOption = "--threads";

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ParseSide(std::string_view text, std::string_view whole, std::string_view which)
{
    const auto bad = [&](std::string_view why) {
        return UsageError("bad client size \"" + std::string(whole) + "\": the " +
                          std::string(which) + " " + std::string(why));
    };
    if (text.empty()) {
        throw bad("is missing");
    }
    if (!AllDigits(text)) {
        throw bad("is not a whole number of pixels");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || value > kLargestClientSide) {
        throw bad("is larger than " + std::to_string(kLargestClientSide));
    }
    if (value < 1) {
        throw bad("is 0");
    }
    return value;
}

int ParseThreads(std::string_view text)
{
    const auto bad = [&](std::string_view why) {
        return UsageError("bad thread count \"" + std::string(text) + "\": " + std::string(why));
    };
    if (text.empty() || !AllDigits(text)) {
        throw bad("expected a whole number, such as --threads 4");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || value > kMostThreads) {
        throw bad("more than " + std::to_string(kMostThreads));
    }
    if (value < 1) {
        throw bad("at least 1 is needed");
    }
    return value;
}

void RequireOneOutput(RenderOptions& options, std::string_view argument)
{
    if (!options.output.empty()) {
        throw UsageError("more than one output file: \"" + options.output + "\" and \"" +
                         std::string(argument) + "\"");
    }
    if (argument.empty()) {
        throw UsageError("the output file name is empty");
    }
    options.output = argument;
}

// Each option once: given twice, which one the user meant is a guess.
void RequireFirst(bool& seen, std::string_view option)
{
    if (seen) {
        throw UsageError(std::string(option) + " is given more than once");
    }
    seen = true;
}

} // namespace

void ParseClientSize(std::string_view text, int& width, int& height)
{
    const std::size_t split = text.find('x');
    if (split == std::string_view::npos) {
        throw UsageError("bad client size \"" + std::string(text) +
                         "\": expected WIDTHxHEIGHT, such as " + MainClientSize());
    }
    width = ParseSide(text.substr(0, split), text, "width");
    height = ParseSide(text.substr(split + 1), text, "height");
}

RenderOptions ParseRenderOptions(std::span<const std::string_view> arguments)
{
    RenderOptions options;
    bool optionsEnded = false;
    bool helpSeen = false;
    bool fullGridSeen = false;
    bool clientSeen = false;
    bool threadsSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !argument.starts_with('-')) {
            RequireOneOutput(options, argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            RequireFirst(helpSeen, "--help");
            options.help = true;
        } else if (argument == "--full-grid") {
            RequireFirst(fullGridSeen, argument);
            options.area = PictureArea::FullGrid;
        } else if (argument == kClientOption) {
            RequireFirst(clientSeen, kClientOption);
            if (i + 1 == arguments.size()) {
                throw UsageError("--client needs a size, such as --client " + MainClientSize());
            }
            ParseClientSize(arguments[++i], options.clientWidth, options.clientHeight);
        } else if (argument.starts_with("--client=")) {
            RequireFirst(clientSeen, kClientOption);
            ParseClientSize(argument.substr(kClientOption.size() + 1), options.clientWidth,
                            options.clientHeight);
        } else if (argument == kThreadsOption) {
            RequireFirst(threadsSeen, kThreadsOption);
            if (i + 1 == arguments.size()) {
                throw UsageError("--threads needs a count, such as --threads 4");
            }
            options.threads = ParseThreads(arguments[++i]);
        } else if (argument.starts_with("--threads=")) {
            RequireFirst(threadsSeen, kThreadsOption);
            options.threads = ParseThreads(argument.substr(kThreadsOption.size() + 1));
        } else {
            throw UsageError("unknown option \"" + std::string(argument) + "\"");
        }
    }
    if (!options.help && options.output.empty()) {
        throw UsageError("no output file given");
    }
    // The window's own size only when none is given: a picture of another size needs no window,
    // nor the memory that loading one takes.
    if (!clientSeen) {
        options.clientWidth = MainWindowLayout().clientWidth;
        options.clientHeight = MainWindowLayout().clientHeight;
    }
    return options;
}

std::string RenderUsage()
{
    const WindowLayout& window = MainWindowLayout();
    return "Usage: burning-ship-render [--client WIDTHxHEIGHT] [--full-grid] [--threads N] "
           "OUT.png\n"
           "\n"
           "Writes the Burning Ship picture that the program's button draws, as an RGB PNG file.\n"
           "\n"
           "  --client WIDTHxHEIGHT  the window's client size that the picture is drawn for,\n"
           "                         each side 1 to 100000 (default " +
           MainClientSize() +
           ")\n"
           "  --full-grid            the whole grid of points, (2*(W/2)+1) x (2*(H/2)+1), rather\n"
           "                         than the " +
           std::to_string(window.paintWidth) + " x " + std::to_string(window.paintHeight) +
           " paint area that the window shows\n"
           "  --threads N            draw and compress on N threads, 1 to " +
           std::to_string(kMostThreads) +
           " (default: one\n"
           "                         per CPU the command may use); the same file for any N\n"
           "  -h, --help             show this help and exit\n"
           "\n"
           "OUT.png appears only when complete, and replaces an old one at once; a symbolic link\n"
           "OUT.png stays, and the file it names is written. Each option may be given once.\n"
           "Exit status: 0 written, 1 not written, 2 bad command line.\n";
}
