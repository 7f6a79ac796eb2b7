// make-icons: draws the application icon from the program's own picture. Writes one PNG file per
// size, burning-ship-<size>.png, into the first folder given, and the icon file of all sizes
// (256 stored as PNG) to the path given second. With --window-icons <folder> it writes instead the
// images that the Linux window embeds, burning-ship-<size>.argb, of the same pictures.
#include "ico_writer.h"
#include "icon_picture.h"
#include "png_encoder.h"
#include "window_icon_data.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::array kSizes{256, 128, 64, 48, 32, 16};
// Window managers scale from the nearest: these cover title bars, task bars and switchers.
constexpr std::array kWindowIconSizes{16, 32, 48, 64};
// Larger images are stored as PNG inside the icon file; smaller ones as DIBs, which every
// version of Windows reads.
constexpr int kSmallestPng = 256;

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::filesystem::path SizedName(const std::filesystem::path& folder, int size,
                                std::string_view extension)
{
    return folder / ("burning-ship-" + std::to_string(size) + std::string(extension));
}

void WriteIcons(const std::filesystem::path& pngFolder, const std::filesystem::path& icoFile)
{
    std::vector<IconImage> images;
    for (const int size : kSizes) {
        IconImage image{size, RenderIcon(size), {}};
        const std::vector<std::uint8_t> png =
            EncodePng(size, size, image.pixels, PngChannels::Rgba);
        Write(SizedName(pngFolder, size, ".png"), png);
        if (size >= kSmallestPng) {
            image.png = png;
        }
        images.push_back(std::move(image));
    }
    Write(icoFile, WriteIco(images));
}

void WriteWindowIcons(const std::filesystem::path& folder)
{
    for (const int size : kWindowIconSizes) {
        Write(SizedName(folder, size, ".argb"), WindowIconData({size, RenderIcon(size), {}}));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool windowIcons = argc == 3 && std::string_view(argv[1]) == "--window-icons";
    if (argc != 3) {
        std::cerr << "usage: make-icons <png-folder> <ico-file>\n"
                     "       make-icons --window-icons <folder>\n";
        return 2;
    }
    try {
        if (windowIcons) {
            WriteWindowIcons(argv[2]);
        } else {
            WriteIcons(argv[1], argv[2]);
        }
    } catch (const std::exception& error) {
        std::cerr << "make-icons: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
