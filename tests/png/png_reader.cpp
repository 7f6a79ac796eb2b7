// SPDX-License-Identifier: MIT
#include "png_reader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// libpng's simplified reader keeps its error handling inside libpng; a failure is its message.
[[noreturn]] void Fail(png_image& image)
{
    // The text is copied out of image before the free, so the exception does not depend on image.
    const std::string message = std::string("libpng: ") + image.message;
    png_image_free(&image);
    throw std::runtime_error(message);
}

} // namespace

DecodedPng DecodePng(std::span<const std::uint8_t> file)
{
    png_image image{};
    // libpng refuses an image whose version is not set, and it needs the opaque pointer null,
    // which the empty braces above see to.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        Fail(image);
    }
    DecodedPng png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    // Both flags describe the file and have to be read here: the request for RGBA below overwrites
    // format.
    png.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // 8-bit RGBA whatever the file holds; files without a gamma of their own come out as written.
    image.format = PNG_FORMAT_RGBA;
    // The size follows from format, so it is worked out after the change: 3 x 2 pixels give 24
    // bytes.
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        Fail(image);
    }
    png.pixels.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Bytes 10 20 30 80 (hex) become 0x80102030. The shifted bytes are widened first, since a
        // byte promoted to int could overflow when shifted by 24.
        png.pixels.push_back(std::uint32_t{bytes[i + 3]} << 24U | std::uint32_t{bytes[i]} << 16U |
                             std::uint32_t{bytes[i + 1]} << 8U | bytes[i + 2]);
    }
    return png;
}

std::vector<std::uint8_t> InflatedImageData(std::span<const std::uint8_t> file)
{
    constexpr std::size_t kSignature = 8;
    std::vector<std::uint8_t> compressed;
    std::size_t at = kSignature;
    // A chunk is 4 bytes of length, 4 of type, its data and 4 of CRC, so 12 when it has no data.
    // This bound also keeps the subtraction below from wrapping.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = std::uint32_t{file[at]} << 24U |
                                     std::uint32_t{file[at + 1]} << 16U |
                                     std::uint32_t{file[at + 2]} << 8U | file[at + 3];
        if (length > file.size() - at - 12) {
            throw std::runtime_error("a chunk runs past the end of the file");
        }
        const std::span<const std::uint8_t> type = file.subspan(at + 4, 4);
        if (std::equal(type.begin(), type.end(), "IDAT")) {
            const std::span<const std::uint8_t> data = file.subspan(at + 8, length);
            // One zlib stream may run across several IDAT chunks, so their data is joined before
            // inflating.
            compressed.insert(compressed.end(), data.begin(), data.end());
        }
        at += 12 + std::size_t{length};
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> step(1U << 16U);
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    // A stream cut short ends the loop too: with its input used up and nothing left to give,
    // inflate returns Z_BUF_ERROR.
    while (status == Z_OK) {
        stream.next_out = step.data();
        stream.avail_out = static_cast<uInt>(step.size());
        status = inflate(&stream, Z_NO_FLUSH);
        data.insert(data.end(), step.data(), stream.next_out);
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    // Taken before inflateEnd, and the throw waits until after it, so that zlib's memory is
    // released on failure too.
    const std::string why = stream.msg != nullptr ? stream.msg : "the stream ends early or late";
    inflateEnd(&stream);
    if (!whole) {
        throw std::runtime_error("zlib: " + why);
    }
    return data;
}

DecodedPng ReadPng(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path.string());
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}
