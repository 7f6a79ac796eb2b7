/*
 * Encodes a whole picture in one call, with every stage held in memory. Pixels become rows with a
 * filter byte, the rows one zlib stream, and that stream a single IDAT chunk between IHDR and
 * IEND.
 */
#include "png_encoder.h"

#include "png_chunks.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Each row takes one byte more than its samples: 2 x 2 pixels as Rgba give 18 bytes.
std::vector<std::uint8_t> Scanlines(int width, int height, std::span<const std::uint32_t> pixels,
                                    PngChannels channels)
{
    std::vector<std::uint8_t> rows;
    const auto rowPixels = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        AppendPngRow(rows, pixels.subspan(y * rowPixels, rowPixels), channels);
    }
    return rows;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data)
{
    // The worst-case size, so that even incompressible data fits; compress2 then replaces it with
    // the length really used.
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
    // The signs are tested before the casts: -1 x -1 would wrap round to 1 and match a single
    // pixel.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a PNG needs width x height pixels, both positive");
    }
    std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());
    AppendPngChunk(png, "IHDR", PngHeader(width, height, channels));
    AppendPngChunk(png, "IDAT", Deflate(Scanlines(width, height, pixels, channels)));
    AppendPngChunk(png, "IEND", {});
    return png;
}
