// SPDX-License-Identifier: MIT
// burning-ship-render: writes the program's picture to a PNG file, without a window. Start
// reading at render_options.h.
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "picture_rows.h"
#include "render_options.h"
#include "render_png.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kName = "burning-ship-render";

int Render(const RenderOptions& options)
{
    PictureRows picture(LayoutFor(options.clientWidth, options.clientHeight, options.extent));
    OutputFile file = OutputFile::Beside(options.output);
    RemoveOnInterrupt(file.Temporary());
    WritePicturePng(picture, file);
    ForgetOnInterrupt();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const RenderOptions options = ParseRenderOptions(arguments);
        if (options.help) {
            std::cout << RenderUsage();
            return std::cout.flush() ? 0 : 1;
        }
        return Render(options);
    } catch (const UsageError& error) {
        std::cerr << kName << ": " << error.what() << "\nTry '" << kName << " --help'.\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << kName << ": " << error.what() << '\n';
        return 1;
    }
}
