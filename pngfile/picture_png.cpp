// SPDX-License-Identifier: MIT
#include "pngfile/picture_png.h"

#include "pngfile/band_writer.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pngfile {

namespace {

// A path as the messages show it, whatever the system's own encoding of names.
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// As the render stores its rows: each byte less the one a pixel to its left makes the picture's
// runs of one shade runs of zeros, which zlib's fastest run-length matches compress best.
constexpr Deflate kDeflate{1, Strategy::RunLength};
// Rows go to zlib a band of about this many bytes at a time, so that the compressed bytes held at
// once stay small whatever the picture's size.
constexpr std::size_t kBandBytes = std::size_t{1} << 20U;

void FilteredRow(std::span<const std::uint32_t> pixels, std::vector<std::uint8_t>& row)
{
    row[0] = kFilterSub;
    std::uint32_t left = 0;
    std::size_t at = 1;
    for (const std::uint32_t pixel : pixels) {
        for (const unsigned shift : {16U, 8U, 0U}) {
            row[at++] = static_cast<std::uint8_t>((pixel >> shift) - (left >> shift));
        }
        left = pixel;
    }
}

void Encode(int width, int height, std::span<const std::uint32_t> pixels,
            std::span<const TextChunk> text, const BandWriter::Sink& sink)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a PNG needs width x height pixels, both positive");
    }
    BandWriter png(width, height, kDeflate, sink, text);
    BandCompressor compressor(kDeflate);
    std::vector<std::uint8_t> row(png.RowBytes());
    std::vector<std::uint8_t> band;
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / row.size()));
    const auto rowPixels = static_cast<std::size_t>(width);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        compressor.Start(band);
        for (int y = top; y < top + rows; ++y) {
            FilteredRow(pixels.subspan(static_cast<std::size_t>(y) * rowPixels, rowPixels), row);
            compressor.Add(row);
        }
        png.Write(band, compressor.End(top + rows == height), rows);
    }
    png.Finish();
}

std::string Reason(int error)
{
    return error == 0 ? std::string("the system gave no reason")
                      : std::error_code(error, std::generic_category()).message();
}

} // namespace

std::vector<std::uint8_t> EncodePicturePng(int width, int height,
                                           std::span<const std::uint32_t> pixels,
                                           std::span<const TextChunk> text)
{
    std::vector<std::uint8_t> bytes;
    Encode(width, height, pixels, text, [&bytes](std::span<const std::uint8_t> part) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    });
    return bytes;
}

void WritePicturePng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint32_t> pixels, std::span<const TextChunk> text)
{
    errno = 0;
    std::ofstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot create " + Utf8(path) + ": " + Reason(errno));
    }
    const auto failed = [&path] {
        return std::runtime_error("cannot write " + Utf8(path) + ": " + Reason(errno));
    };
    Encode(width, height, pixels, text, [&](std::span<const std::uint8_t> part) {
        errno = 0;
        if (!file.write(reinterpret_cast<const char*>(part.data()),
                        static_cast<std::streamsize>(part.size()))) {
            throw failed();
        }
    });
    errno = 0;
    if (!file.flush()) {
        throw failed();
    }
}

} // namespace pngfile
