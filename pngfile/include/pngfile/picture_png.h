// SPDX-License-Identifier: MIT
// A whole picture as an RGB PNG through zlib alone, in bands (band_writer.h): what the program
// saves and copies, the same bytes on every build, the Windows one without libpng included.
#pragma once

#include "pngfile/text_chunks.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pngfile {

// The PNG of width x height pixels 0x00RRGGBB, rows top to bottom, text in tEXt chunks before
// the image data. Throws std::invalid_argument when the pixels do not fill two positive sides,
// or for text that PNG does not allow.
[[nodiscard]] std::vector<std::uint8_t> EncodePicturePng(int width, int height,
                                                         std::span<const std::uint32_t> pixels,
                                                         std::span<const TextChunk> text = {});

// The same PNG into the file at path, created or emptied first. Throws std::invalid_argument as
// EncodePicturePng does, std::runtime_error naming the path and the system's reason when the
// file cannot be written.
void WritePicturePng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint32_t> pixels, std::span<const TextChunk> text = {});

} // namespace pngfile
