/*
 * Builds the pieces of a PNG as bytes in memory, leaving their order in the file to the caller.
 * Numbers of four bytes go through one big-endian helper, as PNG requires, whatever the machine's
 * byte order. Nothing is kept between calls: header data and compressed rows become part of a file
 * only once wrapped by AppendPngChunk.
 */
#include "png_chunks.h"

#include <zlib.h>

#include <stdexcept>

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
}

} // namespace

void AppendPngChunk(std::vector<std::uint8_t>& out, std::string_view type,
                    std::span<const std::uint8_t> data)
{
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC starts here, leaving out the length; a chunk without data still gets one over its
    // type.
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + typeStart,
                            static_cast<uInt>(out.size() - typeStart));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> PngHeader(int width, int height, PngChannels channels)
{
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a PNG needs a positive width and height");
    }
    std::vector<std::uint8_t> header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    // Must agree with AppendPngRow: type 6 has four bytes a pixel, type 2 has three.
    const std::uint8_t colourType = channels == PngChannels::Rgba ? 6 : 2;
    // 8 bits a sample; deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    return header;
}

void AppendPngRow(std::vector<std::uint8_t>& out, std::span<const std::uint32_t> row,
                  PngChannels channels)
{
    out.push_back(0);
    for (const std::uint32_t pixel : row) {
        // 0xFF102030 becomes 10 20 30, followed by FF for Rgba.
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(pixel >> 16U), static_cast<std::uint8_t>(pixel >> 8U),
                    static_cast<std::uint8_t>(pixel)});
        if (channels == PngChannels::Rgba) {
            out.push_back(static_cast<std::uint8_t>(pixel >> 24U));
        }
    }
}
