// Writes a PNG file a row at a time, for pictures too large to hold: each row is compressed as it
// comes and the compressed bytes leave in IDAT chunks, so memory stays at one row and zlib's state
// whatever the height.
#pragma once

#include "png_encoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl51-cpp): zlib's own name for its stream.
struct z_stream_s;

class PngStreamWriter {
public:
    // Receives the file's bytes in order; throws to stop the writing.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    // Sends the signature and the header at once. level: zlib's, 0 (none) to 9 (smallest).
    // Throws unless both sides are positive.
    PngStreamWriter(int width, int height, PngChannels channels, Sink sink, int level = 6);
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;
    PngStreamWriter(PngStreamWriter&&) = delete;
    PngStreamWriter& operator=(PngStreamWriter&&) = delete;

    // The next row, top to bottom: width pixels as 0xAARRGGBB (Rgb ignores the alpha byte).
    void WriteRow(std::span<const std::uint32_t> row);
    // Ends the file after the last row; throws when rows are missing.
    void Finish();

private:
    struct StreamEnd {
        void operator()(z_stream_s* stream) const;
    };

    // Feeds input to deflate, sending each IDAT chunk as its buffer fills.
    void Compress(std::span<const std::uint8_t> input, bool last);
    void SendIdat();
    void SendChunk(std::string_view type, std::span<const std::uint8_t> data);

    int width_;
    int height_;
    PngChannels channels_;
    Sink sink_;
    std::unique_ptr<z_stream_s, StreamEnd> stream_;
    std::vector<std::uint8_t> row_;  // the bytes of the row being compressed
    std::vector<std::uint8_t> idat_; // compressed bytes, a chunk's worth at most
    std::size_t idatUsed_ = 0;
    std::vector<std::uint8_t> chunk_; // the chunk being sent
    int rowsWritten_ = 0;
    bool finished_ = false;
};
