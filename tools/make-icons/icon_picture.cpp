// SPDX-License-Identifier: MIT
#include "icon_picture.h"

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"

namespace {

using Extended = long double;

// The square of the plane shown, in the program's orientation (y grows downward).
constexpr Extended kLeft = -2.1L;
constexpr Extended kTop = -2.25L;
constexpr Extended kSide = 3.6L;
constexpr int kSamplesPerSide = 4;

// The red of one sample, 0 where the orbit did not escape (black, as in the program).
unsigned SampleRed(int size, int x, int y)
{
    const Extended step = kSide / static_cast<Extended>(size * kSamplesPerSide);
    const auto cx = static_cast<double>(kLeft + (static_cast<Extended>(x) + 0.5L) * step);
    const auto cy = static_cast<double>(kTop + (static_cast<Extended>(y) + 0.5L) * step);
    const std::optional<fractal::Rgb> shade = fractal::ShadeOf(fractal::EscapeCountAt(cx, cy));
    return shade ? shade->red : 0U;
}

std::uint32_t Pixel(int size, int px, int py)
{
    unsigned sum = 0;
    for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
            sum += SampleRed(size, px * kSamplesPerSide + sx, py * kSamplesPerSide + sy);
        }
    }
    constexpr unsigned kSamples = kSamplesPerSide * kSamplesPerSide;
    const unsigned red = (sum + kSamples / 2) / kSamples;
    return 0xFF000000U | red << 16U;
}

} // namespace

std::vector<std::uint32_t> RenderIcon(int size)
{
    const fractal::ExtendedPrecision precision;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels.push_back(Pixel(size, x, y));
        }
    }
    return pixels;
}
