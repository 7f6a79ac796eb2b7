// The PNG encoder, read back chunk by chunk as a decoder would: signature, CRCs, header fields,
// and the inflated rows against the pixels given.
#include "png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Encodes one six-pixel image in both channel layouts and checks the bytes at two levels. Chunks
// splits the file behind its signature and recomputes the CRCs; Inflate then unpacks the image
// data, so the tests compare plain rows and do not depend on how well the encoder compressed them.
// The signature itself is checked by the RGBA test, since Chunks just steps over it.
struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
    bool crcMatches = false;
};

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes.at(at)} << 24U | std::uint32_t{bytes.at(at + 1)} << 16U |
           std::uint32_t{bytes.at(at + 2)} << 8U | std::uint32_t{bytes.at(at + 3)};
}

std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& png)
{
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // A chunk takes at least 12 bytes: length, type and CRC, 4 each, around data that may be
    // empty.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian(png, at);
        const auto* typeAndData = png.data() + at + 4;
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from the type on.
        const uLong crc = crc32(crc32(0, nullptr, 0), typeAndData, length + 4);
        chunks.push_back({std::string(typeAndData, typeAndData + 4),
                          {typeAndData + 4, typeAndData + 4 + length},
                          crc == BigEndian(png, at + 8 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
    return chunks;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& data, std::size_t size)
{
    std::vector<std::uint8_t> out(size + 1); // one spare byte shows a stream that is too long
    // uncompress reads the capacity from got and writes back the number of bytes produced, which
    // then trims the buffer.
    auto got = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &got, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(got);
    return out;
}

// Three by two pixels, each channel of each pixel different.
const std::vector<std::uint32_t> kPixels{0x80102030, 0xFF405060, 0x00708090,
                                         0x11A0B0C0, 0x22D0E0F0, 0x33010203};

TEST(PngEncoder, RgbaRoundTripsThroughAStandardDecoderPath)
{
    const std::vector<std::uint8_t> png = EncodePng(3, 2, kPixels, PngChannels::Rgba);
    ASSERT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const std::vector<Chunk> chunks = Chunks(png);
    // Exactly one IDAT is required, because the rows are inflated from chunks[1] alone.
    ASSERT_EQ(chunks.size(), 3U);
    EXPECT_EQ(chunks[0].type + chunks[1].type + chunks[2].type, "IHDRIDATIEND");
    for (const Chunk& chunk : chunks) {
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
    }
    // Width 3, height 2, 8 bits per channel, colour type 6 for RGBA, then default compression,
    // filtering and no interlace.
    EXPECT_EQ(chunks[0].data, (std::vector<std::uint8_t>{0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0}));
    EXPECT_TRUE(chunks[2].data.empty());
    // A row is a filter byte 0 and then its pixels, with alpha moved from the top byte to the end:
    // 0x80102030 becomes 10 20 30 80.
    const std::vector<std::uint8_t> rows{0,    0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0xFF,
                                         0x70, 0x80, 0x90, 0x00, 0,    0xA0, 0xB0, 0xC0, 0x11,
                                         0xD0, 0xE0, 0xF0, 0x22, 0x01, 0x02, 0x03, 0x33};
    EXPECT_EQ(Inflate(chunks[1].data, rows.size()), rows);
}

TEST(PngEncoder, RgbDropsTheAlphaByte)
{
    const std::vector<Chunk> chunks = Chunks(EncodePng(3, 2, kPixels, PngChannels::Rgb));
    ASSERT_EQ(chunks.size(), 3U);
    EXPECT_EQ(chunks[0].data.at(9), 2) << "colour type RGB";
    const std::vector<std::uint8_t> rows{0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90,
                                         0, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01, 0x02, 0x03};
    EXPECT_EQ(Inflate(chunks[1].data, rows.size()), rows);
}

TEST(PngEncoder, RefusesSizesThatDoNotMatchThePixels)
{
    EXPECT_THROW((void)EncodePng(2, 2, kPixels, PngChannels::Rgb), std::invalid_argument);
    // Zero pixels do match 0 by 0, so an empty image needs its own refusal.
    EXPECT_THROW((void)EncodePng(0, 0, {}, PngChannels::Rgb), std::invalid_argument);
    // The product of -3 and -2 is the right 6, so comparing the count alone would let this
    // through.
    EXPECT_THROW((void)EncodePng(-3, -2, kPixels, PngChannels::Rgb), std::invalid_argument);
}

} // namespace
