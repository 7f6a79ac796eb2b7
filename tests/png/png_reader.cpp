#include "png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (at + 4 > bytes.size()) {
        throw std::runtime_error("PNG cut short");
    }
    return std::uint32_t{bytes[at]} << 24U | std::uint32_t{bytes[at + 1]} << 16U |
           std::uint32_t{bytes[at + 2]} << 8U | std::uint32_t{bytes[at + 3]};
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed, std::size_t size)
{
    std::vector<std::uint8_t> out(size + 1); // a spare byte shows data that is too long
    auto got = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &got, compressed.data(), static_cast<uLong>(compressed.size())) !=
            Z_OK ||
        got != size) {
        throw std::runtime_error("PNG image data does not inflate to its rows");
    }
    out.resize(size);
    return out;
}

std::uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes row's filter in place, given the row above (zeros for the first).
void Unfilter(int type, std::span<std::uint8_t> row, std::span<const std::uint8_t> above,
              std::size_t bpp)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        int add = 0;
        switch (type) {
        case 0:
            break;
        case 1:
            add = a;
            break;
        case 2:
            add = b;
            break;
        case 3:
            add = (a + b) / 2;
            break;
        case 4:
            add = Paeth(a, b, c);
            break;
        default:
            throw std::runtime_error("PNG filter type " + std::to_string(type));
        }
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
}

} // namespace

DecodedPng DecodePng(std::span<const std::uint8_t> file)
{
    constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
        throw std::runtime_error("not a PNG file");
    }
    DecodedPng png;
    std::vector<std::uint8_t> compressed;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        const std::uint32_t length = BigEndian(file, at);
        if (at + 12 + length > file.size()) {
            throw std::runtime_error("PNG chunk cut short");
        }
        const std::span<const std::uint8_t> typeAndData = file.subspan(at + 4, length + 4);
        const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
        if (crc32(crc32(0, nullptr, 0), typeAndData.data(), length + 4) !=
            BigEndian(file, at + 8 + length)) {
            throw std::runtime_error("PNG chunk " + type + " fails its CRC");
        }
        const std::span<const std::uint8_t> data = typeAndData.subspan(4);
        if (type == "IHDR") {
            png.width = static_cast<int>(BigEndian(data, 0));
            png.height = static_cast<int>(BigEndian(data, 4));
            if (data.size() != 13 || data[8] != 8 || (data[9] != 2 && data[9] != 6) ||
                data[12] != 0) {
                throw std::runtime_error("PNG other than 8-bit RGB or RGBA without interlace");
            }
            png.alpha = data[9] == 6;
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            ended = true;
            if (at + 12 != file.size()) {
                throw std::runtime_error("bytes after the PNG's end");
            }
        }
        at += 12 + length;
    }
    const std::size_t bpp = png.alpha ? 4 : 3;
    const std::size_t stride = bpp * static_cast<std::size_t>(png.width);
    std::vector<std::uint8_t> rows =
        Inflate(compressed, (stride + 1) * static_cast<std::size_t>(png.height));
    std::vector<std::uint8_t> above(stride, 0);
    png.pixels.reserve(static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
        const std::span<std::uint8_t> row(rows.data() + y * (stride + 1) + 1, stride);
        Unfilter(rows[y * (stride + 1)], row, above, bpp);
        for (std::size_t x = 0; x < stride; x += bpp) {
            const std::uint32_t alpha = png.alpha ? row[x + 3] : 0xFFU;
            png.pixels.push_back(alpha << 24U | std::uint32_t{row[x]} << 16U |
                                 std::uint32_t{row[x + 1]} << 8U | row[x + 2]);
        }
        above.assign(row.begin(), row.end());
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
