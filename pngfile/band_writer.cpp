// SPDX-License-Identifier: MIT
#include "pngfile/band_writer.h"

// zlib's input as const, so that the rows need no cast.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace pngfile {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Compressed bytes are taken from zlib in steps this large.
constexpr std::size_t kOutStep = std::size_t{1} << 16U;

// A chunk's data may be at most 2^31 - 1 bytes; a band larger than this goes in several.
constexpr std::size_t kLargestChunk = std::size_t{1} << 30U;

void PutBigEndian(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24U);
    out[1] = static_cast<std::uint8_t>(value >> 16U);
    out[2] = static_cast<std::uint8_t>(value >> 8U);
    out[3] = static_cast<std::uint8_t>(value);
}

int ZlibStrategy(Strategy strategy)
{
    switch (strategy) {
    case Strategy::Filtered:
        return Z_FILTERED;
    case Strategy::RunLength:
        return Z_RLE;
    case Strategy::Default:
        break;
    }
    return Z_DEFAULT_STRATEGY;
}

uInt ZlibLength(std::size_t length)
{
    return static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
}

} // namespace

struct BandCompressor::Stream {
    z_stream z{};
};

BandCompressor::BandCompressor(Deflate settings) : stream_(std::make_unique<Stream>())
{
    if (settings.level < 0 || settings.level > 9) {
        throw DeflateError("compression level " + std::to_string(settings.level) +
                           " is not 0 to 9");
    }
    // Raw deflate: the one zlib header and checksum of the picture are the writer's.
    constexpr int kRawWindowBits = -15;
    constexpr int kMemoryLevel = 8;
    const int status = deflateInit2(&stream_->z, settings.level, Z_DEFLATED, kRawWindowBits,
                                    kMemoryLevel, ZlibStrategy(settings.strategy));
    if (status == Z_MEM_ERROR) {
        throw std::bad_alloc();
    }
    if (status != Z_OK) {
        throw DeflateError("zlib could not start a compressor");
    }
}

BandCompressor::~BandCompressor()
{
    deflateEnd(&stream_->z);
}

std::size_t BandCompressor::MostBytes(std::size_t rowBytes) const
{
    // deflateBound's for the band's end, a little for the ends of its rows' calls and the flush's
    // marker, and the room that each step of Run asks for beyond what it has.
    constexpr std::size_t kFlushes = 64;
    return deflateBound(&stream_->z, static_cast<uLong>(rowBytes)) + kFlushes + kOutStep;
}

void BandCompressor::Start(std::vector<std::uint8_t>& out)
{
    deflateReset(&stream_->z);
    out.clear();
    out_ = &out;
    adler_ = static_cast<std::uint32_t>(adler32(0, nullptr, 0));
}

void BandCompressor::Add(std::span<const std::uint8_t> row)
{
    adler_ = static_cast<std::uint32_t>(adler32(adler_, row.data(), ZlibLength(row.size())));
    z_stream& z = stream_->z;
    while (!row.empty()) {
        const uInt length = ZlibLength(row.size());
        z.next_in = row.data();
        z.avail_in = length;
        Run(Z_NO_FLUSH);
        row = row.subspan(length);
    }
}

std::uint32_t BandCompressor::End(bool last)
{
    Run(last ? Z_FINISH : Z_SYNC_FLUSH);
    out_ = nullptr;
    return adler_;
}

void BandCompressor::Run(int flush)
{
    z_stream& z = stream_->z;
    std::vector<std::uint8_t>& out = *out_;
    // Until zlib has taken all the input and, when flushing, has room left over: then it has
    // written everything the flush asked for.
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kOutStep);
        z.next_out = out.data() + used;
        z.avail_out = static_cast<uInt>(kOutStep);
        const int status = deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        if (status == Z_STREAM_ERROR) {
            throw DeflateError("zlib could not compress a band");
        }
        if (status == Z_STREAM_END || (z.avail_in == 0 && z.avail_out != 0)) {
            return;
        }
    }
}

BandWriter::BandWriter(int width, int height, Deflate settings, Sink sink,
                       std::span<const TextChunk> text)
    : height_(height), rowBytes_(1 + (3 * static_cast<std::size_t>(std::max(width, 0)))),
      sink_(std::move(sink))
{
    // PNG's sides are at most 2^31 - 1; libpng reads rows of up to 2^31 - 1 bytes.
    constexpr auto kLargestSide =
        static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (width <= 0 || height <= 0 || rowBytes_ > kLargestSide) {
        throw std::invalid_argument("a PNG needs a positive width and height, rows below 2 GiB");
    }
    // CMF: deflate with a 32 KiB window; FLG: the level as zlib names it, and the check bits.
    const int levelBits = settings.level <= 1   ? 0
                          : settings.level <= 5 ? 1
                          : settings.level == 6 ? 2
                                                : 3;
    const unsigned cmf = 0x78;
    unsigned flg = static_cast<unsigned>(levelBits) << 6U;
    flg += 31 - ((cmf * 256 + flg) % 31);
    zlibHeader_[0] = static_cast<std::uint8_t>(cmf);
    zlibHeader_[1] = static_cast<std::uint8_t>(flg);

    std::array<std::uint8_t, 13> header{};
    PutBigEndian(header.data(), static_cast<std::uint32_t>(width));
    PutBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB; compression, filter method and interlace 0: deflate, the five, none
    std::vector<std::vector<std::uint8_t>> texts;
    for (const TextChunk& chunk : text) {
        texts.push_back(TextChunkData(chunk));
    }
    sink_(kSignature);
    SendChunk("IHDR", {}, header);
    for (const std::vector<std::uint8_t>& data : texts) {
        SendChunk("tEXt", {}, data);
    }
}

void BandWriter::Write(std::span<const std::uint8_t> bytes, std::uint32_t adler, int rows)
{
    if (finished_ || rows < 0 || rows > height_ - rowsWritten_) {
        throw std::logic_error("a band past the last row of the PNG");
    }
    // The stream's header goes before the first band, even one of no rows.
    std::span<const std::uint8_t> head;
    if (!headerSent_) {
        head = zlibHeader_;
    }
    const auto length = static_cast<z_off_t>(static_cast<std::size_t>(rows) * rowBytes_);
    adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, adler, length));
    headerSent_ = true;
    rowsWritten_ += rows;
    do {
        const std::size_t part = std::min(bytes.size(), kLargestChunk);
        SendChunk("IDAT", head, bytes.first(part));
        head = {};
        bytes = bytes.subspan(part);
    } while (!bytes.empty());
}

void BandWriter::Finish()
{
    if (finished_) {
        return;
    }
    if (rowsWritten_ != height_) {
        throw std::logic_error("the PNG ends after " + std::to_string(rowsWritten_) + " of " +
                               std::to_string(height_) + " rows");
    }
    std::array<std::uint8_t, 4> checksum{};
    PutBigEndian(checksum.data(), adler_);
    SendChunk("IDAT", {}, checksum);
    SendChunk("IEND", {}, {});
    finished_ = true;
}

void BandWriter::SendChunk(const char* type, std::span<const std::uint8_t> head,
                           std::span<const std::uint8_t> data)
{
    // The length, the type and the head in one piece, the data as it is: a band is not copied.
    constexpr std::size_t kMostHead = 2;
    std::array<std::uint8_t, 8 + kMostHead> start{};
    const std::size_t length = head.size() + data.size();
    PutBigEndian(start.data(), static_cast<std::uint32_t>(length));
    std::copy_n(type, 4, start.data() + 4);
    std::copy_n(head.begin(), std::min(head.size(), kMostHead), start.data() + 8);
    const std::size_t startBytes = 8 + std::min(head.size(), kMostHead);
    // The CRC covers the type and the data.
    auto crc = static_cast<std::uint32_t>(crc32(0, start.data() + 4, ZlibLength(startBytes - 4)));
    for (std::span<const std::uint8_t> rest = data; !rest.empty();) {
        const uInt part = ZlibLength(rest.size());
        crc = static_cast<std::uint32_t>(crc32(crc, rest.data(), part));
        rest = rest.subspan(part);
    }
    std::array<std::uint8_t, 4> end{};
    PutBigEndian(end.data(), crc);
    sink_(std::span<const std::uint8_t>(start.data(), startBytes));
    if (!data.empty()) {
        sink_(data);
    }
    sink_(end);
}

} // namespace pngfile
