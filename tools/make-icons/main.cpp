// SPDX-License-Identifier: MIT
// make-icons: draws the application icon from the program's own picture. Writes one PNG file per
// size, burning-ship-<size>.png, into the folder given. With --window-icon-source <file> it writes
// instead the C++ source of the images that the Linux window carries, of the same pictures.
#include "icon_picture.h"
#include "pngfile/png_writer.h"
#include "window_icon_source.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array kSizes{256, 128, 64, 48, 32, 16};
// Window managers scale from the nearest: these cover title bars, task bars and switchers.
constexpr std::array kWindowIconSizes{16, 32, 48, 64};
// The files are committed and installed: as small as zlib makes them.
constexpr int kPngLevel = 9;

void WriteIcons(const std::filesystem::path& folder)
{
    for (const int size : kSizes) {
        const std::filesystem::path path =
            folder / ("burning-ship-" + std::to_string(size) + ".png");
        pngfile::WritePng(path, size, size, RenderIcon(size), pngfile::Channels::Rgba, kPngLevel);
    }
}

void WriteWindowIconSource(const std::filesystem::path& path)
{
    std::vector<SquareImage> images;
    images.reserve(kWindowIconSizes.size());
    for (const int size : kWindowIconSizes) {
        images.push_back({size, RenderIcon(size)});
    }
    const std::string source = WindowIconSource(images);
    std::ofstream file(path, std::ios::binary);
    if (!file.write(source.data(), static_cast<std::streamsize>(source.size())) || !file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool windowIconSource = argc == 3 && std::string_view(argv[1]) == "--window-icon-source";
    if (argc != 2 && !windowIconSource) {
        std::cerr << "usage: make-icons <png-folder>\n"
                     "       make-icons --window-icon-source <file.cpp>\n";
        return 2;
    }
    try {
        if (windowIconSource) {
            WriteWindowIconSource(argv[2]);
        } else {
            WriteIcons(argv[1]);
        }
    } catch (const std::exception& error) {
        std::cerr << "make-icons: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
