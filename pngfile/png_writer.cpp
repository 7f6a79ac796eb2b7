// SPDX-License-Identifier: MIT
#include "pngfile/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pngfile {

namespace {

// Encoded bytes go to the sink in pieces this large: few writes, a bounded buffer.
constexpr std::size_t kSendBytes = std::size_t{1} << 16U;

struct Header {
    int width;
    int height;
    int colourType;
    int level;
    const png_text* text; // copied by libpng
    int textCount;
};

// libpng reports an error by a longjmp back to the setjmp here. Nothing between the two may own
// anything that needs destroying: only this frame, libpng's C frames and steps of trivial locals.
bool RunStep(png_struct* png, png_info* info,
             void (*step)(png_struct* png, png_info* info, const void* data), const void* data)
{
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's way of reporting errors; see above.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    step(png, info, data);
    return true;
}

void WriteHeader(png_struct* png, png_info* info, const void* data)
{
    const auto* header = static_cast<const Header*>(data);
    png_set_IHDR(png, info, static_cast<png_uint_32>(header->width),
                 static_cast<png_uint_32>(header->height), 8, header->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, header->level);
    // The pictures' long runs of one shade compress well unfiltered; trying filters costs time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (header->textCount > 0) {
        png_set_text(png, info, header->text, header->textCount);
    }
    png_write_info(png, info);
}

void WriteOneRow(png_struct* png, png_info* /*info*/, const void* data)
{
    png_write_row(png, static_cast<const png_byte*>(data));
}

void WriteEnd(png_struct* png, png_info* /*info*/, const void* /*data*/)
{
    png_write_end(png, nullptr);
}

} // namespace

RowWriter::RowWriter(int width, int height, Channels channels, Sink sink, int level,
                     std::span<const TextChunk> text)
    : width_(width), height_(height), channels_(channels), sink_(std::move(sink))
{
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a PNG needs a positive width and height");
    }
    // libpng's text entries point into the chunks, which outlive the header's writing; each is
    // checked first, as libpng would only warn and leave it out.
    std::vector<png_text> entries;
    for (const TextChunk& chunk : text) {
        (void)TextChunkData(chunk);
        png_text entry{};
        entry.compression = PNG_TEXT_COMPRESSION_NONE;
        // libpng takes char* but only reads them.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
        entry.key = const_cast<char*>(chunk.keyword.c_str());
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
        entry.text = const_cast<char*>(chunk.text.c_str());
        entry.text_length = chunk.text.size();
        entries.push_back(entry);
    }
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (png_ != nullptr) {
        info_ = png_create_info_struct(png_);
    }
    if (info_ == nullptr) {
        png_destroy_write_struct(&png_, nullptr);
        throw Error("libpng could not start a PNG");
    }
    png_set_write_fn(png_, this, OnWrite, OnFlush);
    const std::size_t bytesPerPixel = channels == Channels::Rgba ? 4 : 3;
    row_.resize(static_cast<std::size_t>(width) * bytesPerPixel);
    pending_.reserve(kSendBytes);
    const Header header{width,
                        height,
                        channels == Channels::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                        level,
                        entries.data(),
                        static_cast<int>(entries.size())};
    try {
        Guarded(WriteHeader, &header);
    } catch (...) {
        png_destroy_write_struct(&png_, &info_);
        throw;
    }
}

RowWriter::~RowWriter()
{
    png_destroy_write_struct(&png_, &info_);
}

void RowWriter::WriteRow(std::span<const std::uint32_t> row)
{
    if (row.size() != static_cast<std::size_t>(width_)) {
        throw std::invalid_argument("a row of " + std::to_string(row.size()) + " pixels in a PNG " +
                                    std::to_string(width_) + " wide");
    }
    if (finished_ || rowsWritten_ == height_) {
        throw std::logic_error("a row past the last of the PNG");
    }
    auto* out = row_.data();
    for (const std::uint32_t pixel : row) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16U);
        *out++ = static_cast<std::uint8_t>(pixel >> 8U);
        *out++ = static_cast<std::uint8_t>(pixel);
        if (channels_ == Channels::Rgba) {
            *out++ = static_cast<std::uint8_t>(pixel >> 24U);
        }
    }
    Guarded(WriteOneRow, row_.data());
    ++rowsWritten_;
}

void RowWriter::Finish()
{
    if (finished_) {
        return;
    }
    if (rowsWritten_ != height_) {
        throw std::logic_error("the PNG ends after " + std::to_string(rowsWritten_) + " of " +
                               std::to_string(height_) + " rows");
    }
    Guarded(WriteEnd, nullptr);
    finished_ = true;
    Send();
}

void RowWriter::Guarded(void (*step)(png_struct_def* png, png_info_def* info, const void* data),
                        const void* data)
{
    if (RunStep(png_, info_, step, data)) {
        return;
    }
    // The struct is unusable after an error; only destroying it remains.
    finished_ = true;
    if (sinkError_) {
        std::rethrow_exception(std::exchange(sinkError_, nullptr));
    }
    throw Error(std::string("libpng: ") + message_.data());
}

void RowWriter::Send()
{
    if (!pending_.empty()) {
        sink_(pending_);
        pending_.clear();
    }
}

void RowWriter::OnError(png_struct_def* png, const char* message)
{
    auto* self = static_cast<RowWriter*>(png_get_error_ptr(png));
    const std::size_t length = std::min(std::strlen(message), self->message_.size() - 1);
    std::memcpy(self->message_.data(), message, length);
    self->message_.at(length) = '\0';
    png_longjmp(png, 1);
}

void RowWriter::OnWarning(png_struct_def* /*png*/, const char* /*message*/)
{
    // Warnings concern what the program chose to write, such as the compression settings; the
    // file is written all the same, and a command line tool has no one to tell.
}

void RowWriter::OnWrite(png_struct_def* png, std::uint8_t* data, std::size_t length)
{
    auto* self = static_cast<RowWriter*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        self->pending_.insert(self->pending_.end(), data, data + length);
        if (self->pending_.size() >= kSendBytes) {
            self->Send();
        }
    } catch (...) {
        self->sinkError_ = std::current_exception();
        failed = true;
    }
    // Outside the handler, so that the longjmp leaves nothing of this frame to destroy.
    if (failed) {
        png_error(png, "the bytes could not be written");
    }
}

void RowWriter::OnFlush(png_struct_def* /*png*/)
{
    // Everything is sent by Finish(); libpng never flushes unless asked.
}

void WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint32_t> pixels, Channels channels, int level,
              std::span<const TextChunk> text)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a PNG needs width x height pixels, both positive");
    }
    std::ofstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot create " + path.string());
    }
    const auto write = [&](std::span<const std::uint8_t> bytes) {
        if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
            throw std::runtime_error("cannot write " + path.string());
        }
    };
    RowWriter png(width, height, channels, write, level, text);
    const auto rowPixels = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        png.WriteRow(pixels.subspan(y * rowPixels, rowPixels));
    }
    png.Finish();
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace pngfile
