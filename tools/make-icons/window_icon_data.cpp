/*
 * Checks that the image fills its square, then writes every word through one helper that emits the
 * high byte first, so the result doesn't depend on the host's byte order.
 */
#include "window_icon_data.h"

#include <stdexcept>

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
}

} // namespace

std::vector<std::uint8_t> WindowIconData(const IconImage& image)
{
    const auto side = static_cast<std::size_t>(image.size);
    if (image.size < 1 || image.pixels.size() != side * side) {
        throw std::invalid_argument("a window icon image is square with a pixel for each place");
    }
    std::vector<std::uint8_t> data;
    // Two header words and four bytes a pixel: 16 x 16 takes 8 + 4 * 256 = 1032 bytes.
    data.reserve(8 + 4 * image.pixels.size());
    AppendBigEndian(data, static_cast<std::uint32_t>(side));
    AppendBigEndian(data, static_cast<std::uint32_t>(side));
    for (const std::uint32_t pixel : image.pixels) {
        AppendBigEndian(data, pixel);
    }
    return data;
}
