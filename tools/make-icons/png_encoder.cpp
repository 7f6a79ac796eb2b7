#include "png_encoder.h"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
}

// Length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 const std::vector<std::uint8_t>& data)
{
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + typeStart,
                            static_cast<uInt>(out.size() - typeStart));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Header(int width, int height, PngChannels channels)
{
    std::vector<std::uint8_t> header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    const std::uint8_t colourType = channels == PngChannels::Rgba ? 6 : 2;
    // 8 bits a sample; deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    return header;
}

// Each row starts with filter type 0: the samples as they are.
std::vector<std::uint8_t> Scanlines(int width, int height, std::span<const std::uint32_t> pixels,
                                    PngChannels channels)
{
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)];
            rows.insert(rows.end(),
                        {static_cast<std::uint8_t>(pixel >> 16U),
                         static_cast<std::uint8_t>(pixel >> 8U), static_cast<std::uint8_t>(pixel)});
            if (channels == PngChannels::Rgba) {
                rows.push_back(static_cast<std::uint8_t>(pixel >> 24U));
            }
        }
    }
    return rows;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> compressed(size);
    if (compress2(compressed.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    compressed.resize(size);
    return compressed;
}

} // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels,
                                    PngChannels channels)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a PNG needs width x height pixels, both positive");
    }
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR", Header(width, height, channels));
    AppendChunk(png, "IDAT", Deflate(Scanlines(width, height, pixels, channels)));
    AppendChunk(png, "IEND", {});
    return png;
}
