#include "ico_writer.h"

#include <stdexcept>

namespace {

void Append16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8U));
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Append16(out, value & 0xFFFFU);
    Append16(out, value >> 16U);
}

std::size_t MaskRowBytes(int size)
{
    return (static_cast<std::size_t>(size) + 31) / 32 * 4;
}

// A BITMAPINFOHEADER whose height counts the colour rows and the mask rows, then the colour rows
// bottom up as BGRA, then the AND mask (1 where transparent), rows padded to 32 bits.
std::vector<std::uint8_t> Dib(const IconImage& image)
{
    const auto size = static_cast<std::uint32_t>(image.size);
    const std::size_t maskBytes = MaskRowBytes(image.size) * size;
    std::vector<std::uint8_t> dib;
    for (const std::uint32_t field : {40U, size, 2 * size}) {
        Append32(dib, field);
    }
    Append16(dib, 1);
    Append16(dib, 32);
    Append32(dib, 0); // BI_RGB
    Append32(dib, static_cast<std::uint32_t>(std::size_t{size} * size * 4 + maskBytes));
    for (int i = 0; i < 4; ++i) {
        Append32(dib, 0); // resolution and palette
    }
    std::vector<std::uint8_t> mask(maskBytes, 0);
    for (std::size_t row = 0; row < size; ++row) {
        const std::size_t y = size - 1 - row;
        for (std::size_t x = 0; x < size; ++x) {
            const std::uint32_t pixel = image.pixels[y * size + x];
            Append32(dib, pixel); // little-endian 0xAARRGGBB is B, G, R, A
            if (pixel >> 24U == 0) {
                mask[row * MaskRowBytes(image.size) + x / 8] |=
                    static_cast<std::uint8_t>(0x80U >> (x % 8));
            }
        }
    }
    dib.insert(dib.end(), mask.begin(), mask.end());
    return dib;
}

} // namespace

std::vector<std::uint8_t> WriteIco(std::span<const IconImage> images)
{
    std::vector<std::vector<std::uint8_t>> data;
    for (const IconImage& image : images) {
        if (image.size < 1 || image.size > 256 ||
            image.pixels.size() !=
                static_cast<std::size_t>(image.size) * static_cast<std::size_t>(image.size)) {
            throw std::invalid_argument("an icon image is 1 to 256 pixels square");
        }
        data.push_back(image.png.empty() ? Dib(image) : image.png);
    }
    std::vector<std::uint8_t> ico;
    Append16(ico, 0);
    Append16(ico, 1); // an icon, not a cursor
    Append16(ico, static_cast<unsigned>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A width or height of 256 is written as 0.
        const auto side = static_cast<std::uint8_t>(images[i].size % 256);
        ico.insert(ico.end(), {side, side, 0, 0});
        Append16(ico, 1);  // planes
        Append16(ico, 32); // bits per pixel
        Append32(ico, static_cast<std::uint32_t>(data[i].size()));
        Append32(ico, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const auto& bytes : data) {
        ico.insert(ico.end(), bytes.begin(), bytes.end());
    }
    return ico;
}
