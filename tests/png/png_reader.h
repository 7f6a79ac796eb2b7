// SPDX-License-Identifier: MIT
// Decodes PNG files for the tests with libpng, the reference decoder: any PNG it reads, CRCs
// checked, as 8-bit pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

struct DecodedPng {
    int width = 0;
    int height = 0;
    bool alpha = false;  // the file has an alpha channel (or a transparent colour)
    bool colour = false; // the file has colour channels rather than grey
    // Rows top to bottom as 0xAARRGGBB; 0xFF alpha where the file has none.
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The file's image data as zlib inflates it from the IDAT chunks, its rows with their filter
// bytes: a strict reading, the stream's end and Adler-32 checked, which libpng only warns about.
// Throws std::runtime_error when the chunks or the stream are broken.
[[nodiscard]] std::vector<std::uint8_t> InflatedImageData(std::span<const std::uint8_t> file);

// Throws std::runtime_error with libpng's reason when the file does not decode.
[[nodiscard]] DecodedPng DecodePng(std::span<const std::uint8_t> file);
[[nodiscard]] DecodedPng ReadPng(const std::filesystem::path& path);
