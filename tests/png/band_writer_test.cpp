// SPDX-License-Identifier: MIT
// Pictures written in bands, each its own deflate stream, read back by libpng: any split into
// bands and any compression settings decode to the rows given; misuse and a failing sink end the
// writing with an exception.
#include "png_reader.h"
#include "pngfile/band_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pngfile::BandCompressor;
using pngfile::BandWriter;
using pngfile::Deflate;
using pngfile::Strategy;

const auto kIgnore = [](std::span<const std::uint8_t>) {};

// Noise in the left half, runs of one colour in the right: rows that compress badly and well.
std::vector<std::uint32_t> PictureOf(int width, int height)
{
    std::vector<std::uint32_t> pixels;
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525U + 1013904223U;
            pixels.push_back(x < width / 2 ? state >> 8U
                                           : 0x102030U * static_cast<unsigned>(y % 5));
        }
    }
    return pixels;
}

// Row y as the file holds it, unfiltered or with the Sub filter.
std::vector<std::uint8_t> RowOf(const std::vector<std::uint32_t>& pixels, int width, int y,
                                bool sub)
{
    std::vector<std::uint8_t> row{sub ? pngfile::kFilterSub : pngfile::kFilterNone};
    std::uint32_t left = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
        for (const unsigned shift : {16U, 8U, 0U}) {
            const auto byte = static_cast<std::uint8_t>(pixel >> shift);
            row.push_back(sub ? static_cast<std::uint8_t>(byte - (left >> shift)) : byte);
        }
        left = pixel;
    }
    return row;
}

struct Split {
    const char* name;
    int width;
    int height;
    std::vector<int> bands; // rows in each band, top to bottom
    Deflate settings;
    bool sub;
};

void PrintTo(const Split& split, std::ostream* out)
{
    *out << split.name;
}

class BandWriterSplits : public ::testing::TestWithParam<Split> {};

// Two compressors take turns, as threads would, each band starting where the last one left off.
TEST_P(BandWriterSplits, DecodeToTheRowsGiven)
{
    const Split& split = GetParam();
    const std::vector<std::uint32_t> pixels = PictureOf(split.width, split.height);
    std::vector<std::uint8_t> file;
    BandWriter png(split.width, split.height, split.settings,
                   [&](std::span<const std::uint8_t> bytes) {
                       file.insert(file.end(), bytes.begin(), bytes.end());
                   });
    BandCompressor even(split.settings);
    BandCompressor odd(split.settings);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> rows;
    int y = 0;
    for (std::size_t band = 0; band < split.bands.size(); ++band) {
        BandCompressor& compressor = band % 2 == 0 ? even : odd;
        compressor.Start(bytes);
        for (int row = 0; row < split.bands[band]; ++row) {
            const std::vector<std::uint8_t> packed = RowOf(pixels, split.width, y++, split.sub);
            ASSERT_EQ(packed.size(), png.RowBytes());
            compressor.Add(packed);
            rows.insert(rows.end(), packed.begin(), packed.end());
        }
        const std::uint32_t adler = compressor.End(band + 1 == split.bands.size());
        png.Write(bytes, adler, split.bands[band]);
    }
    png.Finish();
    EXPECT_TRUE(InflatedImageData(file) == rows) << "one zlib stream, its checksum whole";
    const DecodedPng decoded = DecodePng(file);
    ASSERT_EQ(decoded.width, split.width);
    ASSERT_EQ(decoded.height, split.height);
    EXPECT_FALSE(decoded.alpha);
    EXPECT_TRUE(decoded.colour);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(decoded.pixels[i], pixels[i] | 0xFF000000U) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BandWriterSplits,
    ::testing::Values(
        Split{"OnePixel", 1, 1, {1}, {1, Strategy::RunLength}, true},
        Split{"OneBand", 50, 40, {40}, {6, Strategy::Default}, false},
        Split{"UnevenBands", 301, 100, {7, 64, 1, 28}, {1, Strategy::RunLength}, true},
        Split{"EmptyBands", 30, 9, {0, 4, 0, 5, 0}, {9, Strategy::Filtered}, true},
        // Stored, not compressed: bands larger than the steps that zlib's output is taken in.
        Split{"StoredBands", 400, 300, {150, 150}, {0, Strategy::Default}, false}),
    [](const ::testing::TestParamInfo<Split>& test) { return std::string(test.param.name); });

TEST(BandWriter, RefusesWhatDoesNotFitThePicture)
{
    EXPECT_THROW(BandWriter(0, 5, {}, kIgnore), std::invalid_argument);
    EXPECT_THROW(BandWriter(5, -1, {}, kIgnore), std::invalid_argument);
    EXPECT_THROW(BandWriter(1'000'000'000, 1, {}, kIgnore), std::invalid_argument)
        << "rows past 2 GiB";
    EXPECT_THROW(BandCompressor({10, Strategy::Default}), pngfile::DeflateError);
    EXPECT_THROW(BandCompressor({-1, Strategy::Default}), pngfile::DeflateError);

    BandWriter png(2, 3, {}, kIgnore);
    EXPECT_THROW(png.Finish(), std::logic_error) << "no rows yet";
    png.Write({}, 1, 2);
    EXPECT_THROW(png.Write({}, 1, 2), std::logic_error) << "past the last row";
    EXPECT_THROW(png.Write({}, 1, -1), std::logic_error);
    png.Write({}, 1, 1);
    png.Finish();
    png.Finish();
    EXPECT_THROW(png.Write({}, 1, 0), std::logic_error) << "after the end";
}

struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("disk full") {}
};

// The sink's own exception comes out of the call that was writing: the header, a band, the end.
TEST(BandWriter, SinkFailureComesOutOfTheCallThatWrote)
{
    for (const int failingCall : {1, 2, 3, 4, 5}) {
        int calls = 0;
        const auto failing = [&](std::span<const std::uint8_t>) {
            if (++calls == failingCall) {
                throw DiskFull();
            }
        };
        const auto write = [&] {
            BandWriter png(1, 1, {}, failing);
            BandCompressor compressor({});
            std::vector<std::uint8_t> bytes;
            compressor.Start(bytes);
            compressor.Add(std::vector<std::uint8_t>{0, 1, 2, 3});
            png.Write(bytes, compressor.End(true), 1);
            png.Finish();
        };
        EXPECT_THROW(write(), DiskFull) << failingCall;
        EXPECT_EQ(calls, failingCall);
    }
}

} // namespace
