// SPDX-License-Identifier: MIT
// burning-ship-render: writes the program's picture to a PNG file, without a window. Start
// reading at render_options.h.
#include "output_file.h"
#include "parallel/pool.h"
#include "picture_rows.h"
#include "render_options.h"
#include "render_png.h"
#include "render_view.h"
#include "toolkit/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kName = "burning-ship-render";

int Render(const RenderOptions& options)
{
    const PictureLayout layout = PictureFor(options);
    OutputFile file = options.output == kStandardOutput ? OutputFile::StandardOutput()
                                                        : OutputFile::Beside(options.output);
    WritePicturePng(layout, file, options.threads > 0 ? options.threads : parallel::UsableCpus());
    return 0;
}

// Straight to the descriptor, so that a failure (a full disk, a closed pipe) has its reason.
int PrintAnswer(const std::string& answer, std::string_view what)
{
    std::string_view rest = answer;
    while (!rest.empty()) {
        const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = written == 0 ? ENOSPC : errno;
            // NOLINTNEXTLINE(concurrency-mt-unsafe): the answer comes before any thread starts
            std::cerr << kName << ": cannot write " << what << ": " << std::strerror(error) << '\n';
            return 1;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file: one that took descriptor 2 would get the messages.
    if (!toolkit::OpenClosedStandardStreams()) {
        std::cerr << kName << ": cannot open /dev/null for a closed standard stream\n";
        return 1;
    }
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const RenderOptions options = ParseRenderOptions(arguments);
        if (options.help) {
            return PrintAnswer(RenderUsage(), "the help");
        }
        if (options.version) {
            return PrintAnswer(std::string(kName) + " " + BURNING_SHIP_VERSION + "\n",
                               "the version");
        }
        return Render(options);
    } catch (const UsageError& error) {
        std::cerr << kName << ": " << error.what() << "\nTry '" << kName << " --help'.\n";
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << kName << ": out of memory for the command line or the file's name\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << kName << ": " << error.what() << '\n';
        return 1;
    }
}
