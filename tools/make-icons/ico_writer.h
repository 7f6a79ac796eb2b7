// Writes an icon file (.ico) of 32-bit images: small ones as DIBs with an AND mask, large ones
// as embedded PNG files, as Windows Vista and later read them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct IconImage {
    int size = 0; // width and height, 1 to 256
    // size x size, rows top to bottom, as 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
    // When set, the image is stored as this PNG file rather than as a DIB.
    std::vector<std::uint8_t> png;
};

[[nodiscard]] std::vector<std::uint8_t> WriteIco(std::span<const IconImage> images);
