// SPDX-License-Identifier: MIT
#include "png_reader.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// libpng's simplified reader keeps its error handling inside libpng; a failure is its message.
[[noreturn]] void Fail(png_image& image)
{
    const std::string message = std::string("libpng: ") + image.message;
    png_image_free(&image);
    throw std::runtime_error(message);
}

} // namespace

DecodedPng DecodePng(std::span<const std::uint8_t> file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        Fail(image);
    }
    DecodedPng png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // 8-bit RGBA whatever the file holds; files without a gamma of their own come out as written.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        Fail(image);
    }
    png.pixels.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        png.pixels.push_back(std::uint32_t{bytes[i + 3]} << 24U | std::uint32_t{bytes[i]} << 16U |
                             std::uint32_t{bytes[i + 1]} << 8U | bytes[i + 2]);
    }
    return png;
}

DecodedPng ReadPng(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path.string());
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}
