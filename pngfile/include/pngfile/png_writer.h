// SPDX-License-Identifier: MIT
// Writes 8-bit RGB or RGBA PNG files through libpng: a row at a time, so that memory stays at a
// row and the compressor's state whatever the height, or a whole image at once.
#pragma once

#include "pngfile/text_chunks.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

// libpng's own names for its state, kept out of this header.
struct png_struct_def;
struct png_info_def;

namespace pngfile {

enum class Channels { Rgb, Rgba };

// libpng refused to write the file; what() gives its reason. pngfile is a library of its own,
// which the host tools use without the toolkit, so its errors (this and DeflateError) are not
// toolkit::Exception: deriving would make it depend on the toolkit.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RowWriter {
public:
    // Receives the file's bytes in order; may throw to stop the writing, and the writer's call
    // then throws that same exception.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    // level: zlib's, 0 (none) to 9 (smallest); text: tEXt chunks written before the image data.
    // Throws std::invalid_argument unless both sides are positive and each chunk is one PNG
    // allows, Error when libpng refuses the header.
    RowWriter(int width, int height, Channels channels, Sink sink, int level = 6,
              std::span<const TextChunk> text = {});
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    RowWriter(RowWriter&&) = delete;
    RowWriter& operator=(RowWriter&&) = delete;

    // The next row, top to bottom: width pixels as 0xAARRGGBB (Rgb ignores the alpha byte).
    // Throws std::invalid_argument for a row of another width, std::logic_error past the last.
    void WriteRow(std::span<const std::uint32_t> row);
    // Ends the file after the last row and sends what is left; throws std::logic_error when rows
    // are missing. Once finished, a second call does nothing.
    void Finish();

private:
    // Calls step under libpng's error handling, then rethrows what the sink threw or turns
    // libpng's error into Error.
    void Guarded(void (*step)(png_struct_def* png, png_info_def* info, const void* data),
                 const void* data);
    void Send();

    static void OnError(png_struct_def* png, const char* message);
    static void OnWarning(png_struct_def* png, const char* message);
    static void OnWrite(png_struct_def* png, std::uint8_t* data, std::size_t length);
    static void OnFlush(png_struct_def* png);

    int width_;
    int height_;
    Channels channels_;
    Sink sink_;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    std::vector<std::uint8_t> row_;     // the row as libpng takes it
    std::vector<std::uint8_t> pending_; // encoded bytes not yet sent
    std::exception_ptr sinkError_;
    std::array<char, 256> message_{}; // libpng's last error, copied before its buffer goes
    int rowsWritten_ = 0;
    bool finished_ = false;
};

// A whole image to path: rows top to bottom, width each, as 0xAARRGGBB; level and text as for
// RowWriter. Throws std::invalid_argument when the pixels do not fill the sides,
// std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint32_t> pixels, Channels channels, int level = 6,
              std::span<const TextChunk> text = {});

} // namespace pngfile
