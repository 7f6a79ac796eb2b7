// A small PNG encoder: 8-bit RGB or RGBA pictures, unfiltered rows, compressed with zlib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

enum class PngChannels { Rgb, Rgba };

// pixels: rows top to bottom, width each, as 0xAARRGGBB; Rgb ignores the alpha byte.
[[nodiscard]] std::vector<std::uint8_t>
EncodePng(int width, int height, std::span<const std::uint32_t> pixels, PngChannels channels);
