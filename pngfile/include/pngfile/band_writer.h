// SPDX-License-Identifier: MIT
// Writes 8-bit RGB PNG files whose rows are compressed in bands, each band its own deflate stream,
// so that the bands of one picture can be compressed on separate threads at once. The streams
// follow each other in the image data as one zlib stream: each band but the last ends on a byte
// boundary with an empty stored block and starts with no history, the last one ends the stream,
// and the checksum of the whole is combined from the bands' own.
#pragma once

#include "pngfile/text_chunks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace pngfile {

// How zlib compresses the bands.
enum class Strategy {
    Default,
    Filtered,
    RunLength, // matches only of the byte before: fast, and enough for rows of differences
};

struct Deflate {
    int level = 1; // zlib's, 0 (none) to 9 (smallest)
    Strategy strategy = Strategy::Default;
};

// PNG's row filter types, the first byte of each row as the file holds it.
inline constexpr std::uint8_t kFilterNone = 0;
inline constexpr std::uint8_t kFilterSub = 1;

// zlib refused the settings or the data; what() says which.
class DeflateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One band of consecutive rows, compressed as they arrive. A compressor is reused band after band,
// by one thread at a time.
class BandCompressor {
public:
    // Throws DeflateError for a level outside 0 to 9, std::bad_alloc when zlib has no memory.
    explicit BandCompressor(Deflate settings);
    ~BandCompressor();
    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;
    BandCompressor(BandCompressor&&) = delete;
    BandCompressor& operator=(BandCompressor&&) = delete;

    // The most bytes that out may take for a band of rowBytes bytes of rows: reserved, a band
    // takes no memory as it is compressed.
    [[nodiscard]] std::size_t MostBytes(std::size_t rowBytes) const;

    // Starts a band whose compressed bytes are appended to out, which is emptied first.
    void Start(std::vector<std::uint8_t>& out);
    // The band's next row as PNG stores it: its filter type byte, then the filtered bytes.
    void Add(std::span<const std::uint8_t> row);
    // Ends the band; last ends the picture's stream. Returns the Adler-32 of the band's rows.
    std::uint32_t End(bool last);

private:
    void Run(int flush);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::vector<std::uint8_t>* out_ = nullptr;
    std::uint32_t adler_ = 1;
};

// The file around the bands: signature and header, the bands in order as image data, the end.
class BandWriter {
public:
    // Receives the file's bytes in order; may throw, and the writer's call then throws that.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    // Sends the signature, the header and text, as tEXt chunks before the image data. Throws
    // std::invalid_argument unless both sides are positive and a row fits PNG's limits, or for
    // text that PNG does not allow.
    BandWriter(int width, int height, Deflate settings, Sink sink,
               std::span<const TextChunk> text = {});

    // The bytes of one row as the bands take them: the filter type byte and 3 bytes a pixel.
    [[nodiscard]] std::size_t RowBytes() const { return rowBytes_; }

    // The next band, in order from the top: rows of its rows, compressed into bytes by a
    // BandCompressor whose End returned adler. Throws std::logic_error past the last row. Takes
    // no memory.
    void Write(std::span<const std::uint8_t> bytes, std::uint32_t adler, int rows);
    // Sends the checksum and the end once every row is written; throws std::logic_error when rows
    // are missing.
    void Finish();

private:
    // One chunk: head (at most 2 bytes) then data as its data.
    void SendChunk(const char* type, std::span<const std::uint8_t> head,
                   std::span<const std::uint8_t> data);

    int height_;
    std::size_t rowBytes_;
    std::uint8_t zlibHeader_[2]{};
    Sink sink_;
    std::uint32_t adler_ = 1;
    int rowsWritten_ = 0;
    bool headerSent_ = false;
    bool finished_ = false;
};

} // namespace pngfile
