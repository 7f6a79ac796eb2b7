// make-icons: draws the application icon from the program's own picture. Writes one PNG file per
// size, burning-ship-<size>.png, into the first folder given, and the icon file of all sizes
// (256 stored as PNG) to the path given second.
#include "ico_writer.h"
#include "icon_picture.h"
#include "png_encoder.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr std::array kSizes{256, 128, 64, 48, 32, 16};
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-icons <png-folder> <ico-file>\n";
        return 2;
    }
    try {
        std::vector<IconImage> images;
        for (const int size : kSizes) {
            IconImage image{size, RenderIcon(size), {}};
            const std::vector<std::uint8_t> png =
                EncodePng(size, size, image.pixels, PngChannels::Rgba);
            Write(std::filesystem::path(argv[1]) /
                      ("burning-ship-" + std::to_string(size) + ".png"),
                  png);
            if (size >= kSmallestPng) {
                image.png = png;
            }
            images.push_back(std::move(image));
        }
        Write(argv[2], WriteIco(images));
    } catch (const std::exception& error) {
        std::cerr << "make-icons: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
