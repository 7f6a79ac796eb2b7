// SPDX-License-Identifier: MIT
// PNG's tEXt chunks: what the writers put before the image data, and what a picture's head holds
// when it is read back (its size and those chunks, through libpng: not in the Windows build).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pngfile {

struct TextChunk {
    std::string
        keyword;      // 1 to 79 printable Latin-1 characters, no leading, trailing or double space
    std::string text; // Latin-1, no NUL
    friend bool operator==(const TextChunk&, const TextChunk&) = default;
};

// The chunk's bytes as tEXt holds them: keyword, NUL, text. Throws std::invalid_argument for a
// keyword or a text that PNG does not allow.
[[nodiscard]] std::vector<std::uint8_t> TextChunkData(const TextChunk& chunk);

struct PngHead {
    int width = 0;
    int height = 0;
    std::vector<TextChunk> text; // those before the image data, in the file's order
};

// The size and the text chunks of the PNG file at path, its image data unread. Throws Error
// (png_writer.h) naming the file, with libpng's reason or the system's.
[[nodiscard]] PngHead ReadPngHead(const std::filesystem::path& path);

// The first chunk of that keyword, or nullptr.
[[nodiscard]] const TextChunk* FindText(std::span<const TextChunk> chunks,
                                        std::string_view keyword);

} // namespace pngfile
