/*
 * Compresses a PNG row by row into a sink, so the whole picture is never held here. The
 * constructor sends the signature and IHDR; WriteRow feeds deflate, whose output gathers in idat_
 * and leaves as a chunk whenever that is full. Finish must follow exactly height_ rows: it drains
 * deflate and sends IEND, which destruction alone does not do.
 */
#include "png_stream_writer.h"

#include "png_chunks.h"

#define ZLIB_CONST
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

// Large enough that chunk overhead does not matter, small enough to stay a bounded buffer.
constexpr std::size_t kIdatBytes = std::size_t{1} << 18U;

} // namespace

void PngStreamWriter::StreamEnd::operator()(z_stream_s* stream) const
{
    deflateEnd(stream);
    delete stream; // NOLINT(cppcoreguidelines-owning-memory): owned through this deleter only
}

PngStreamWriter::PngStreamWriter(int width, int height, PngChannels channels, Sink sink, int level)
    : width_(width), height_(height), channels_(channels), sink_(std::move(sink)), idat_(kIdatBytes)
{
    // Made first, so a bad size throws before anything reaches the sink.
    const std::vector<std::uint8_t> header = PngHeader(width, height, channels);
    auto stream = std::make_unique<z_stream>();
    if (deflateInit(stream.get(), level) != Z_OK) {
        throw std::runtime_error("zlib could not start compressing the picture");
    }
    // Handed over only now because StreamEnd calls deflateEnd, which needs an initialised stream;
    // if deflateInit fails, the plain unique_ptr frees the struct alone.
    stream_.reset(stream.release());
    sink_(kPngSignature);
    SendChunk("IHDR", header);
}

PngStreamWriter::~PngStreamWriter() = default;

void PngStreamWriter::WriteRow(std::span<const std::uint32_t> row)
{
    if (row.size() != static_cast<std::size_t>(width_)) {
        throw std::invalid_argument("a row of " + std::to_string(row.size()) + " pixels in a PNG " +
                                    std::to_string(width_) + " wide");
    }
    if (finished_ || rowsWritten_ == height_) {
        throw std::logic_error("a row past the last of the PNG");
    }
    row_.clear();
    AppendPngRow(row_, row, channels_);
    ++rowsWritten_;
    Compress(row_, false);
}

void PngStreamWriter::Finish()
{
    // A repeated call does nothing, so IEND is sent once.
    if (finished_) {
        return;
    }
    if (rowsWritten_ != height_) {
        throw std::logic_error("the PNG ends after " + std::to_string(rowsWritten_) + " of " +
                               std::to_string(height_) + " rows");
    }
    Compress({}, true);
    SendIdat();
    SendChunk("IEND", {});
    finished_ = true;
}

void PngStreamWriter::Compress(std::span<const std::uint8_t> input, bool last)
{
    z_stream& stream = *stream_;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    for (;;) {
        // Output continues behind what earlier rows left, so many small rows share one chunk.
        stream.next_out = idat_.data() + idatUsed_;
        stream.avail_out = static_cast<uInt>(kIdatBytes - idatUsed_);
        const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is let through: it only means that this call could make no progress.
        if (result == Z_STREAM_ERROR) {
            throw std::runtime_error("zlib could not compress the picture");
        }
        idatUsed_ = kIdatBytes - stream.avail_out;
        if (idatUsed_ == kIdatBytes) {
            SendIdat();
            continue; // a full buffer may leave output pending
        }
        // Ordinary input is done once consumed, though deflate may still hold it back; the last
        // call must go on until the stream's end is written.
        if (last ? result == Z_STREAM_END : stream.avail_in == 0) {
            return;
        }
    }
}

void PngStreamWriter::SendIdat()
{
    // The buffer may have just been sent when Finish comes here; no empty chunk is written then.
    if (idatUsed_ == 0) {
        return;
    }
    SendChunk("IDAT", std::span(idat_).first(idatUsed_));
    idatUsed_ = 0;
}

void PngStreamWriter::SendChunk(std::string_view type, std::span<const std::uint8_t> data)
{
    // Clearing keeps the capacity, so later chunks reuse the memory.
    chunk_.clear();
    AppendPngChunk(chunk_, type, data);
    sink_(chunk_);
}
