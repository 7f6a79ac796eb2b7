// A PNG decoder for the tests, written from the format rather than from the project's encoder:
// 8-bit RGB or RGBA, no interlace, every filter type; CRCs checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

struct DecodedPng {
    int width = 0;
    int height = 0;
    bool alpha = false;
    // Rows top to bottom as 0xAARRGGBB; 0xFF alpha where the file has none.
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Throws std::runtime_error naming what is wrong with the file.
[[nodiscard]] DecodedPng DecodePng(std::span<const std::uint8_t> file);
[[nodiscard]] DecodedPng ReadPng(const std::filesystem::path& path);
