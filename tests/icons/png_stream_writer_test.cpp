// The row-at-a-time PNG writer: decoded by an independent reader to the rows given, over many
// IDAT chunks that leave before the last row; misuse and a failing sink end it cleanly.
#include "png_stream_writer.h"

#include "png_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Noise, so that the data does not compress and spans several chunks.
std::vector<std::uint32_t> NoiseRow(int width, std::uint32_t& state)
{
    std::vector<std::uint32_t> row;
    for (int x = 0; x < width; ++x) {
        // Unsigned arithmetic wraps, as the generator needs. The state belongs to the caller, so
        // the next row continues the sequence instead of repeating this one.
        state = state * 1664525U + 1013904223U;
        row.push_back(state);
    }
    return row;
}

// Runs the same test for both channel layouts, which differ in bytes per pixel and in what becomes
// of alpha.
class PngStreamWriterChannels : public ::testing::TestWithParam<PngChannels> {};

TEST_P(PngStreamWriterChannels, DecodesToTheRowsGivenAndStreamsBeforeTheLastRow)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    const PngChannels channels = GetParam();
    std::vector<std::uint8_t> file;
    std::size_t sentBeforeLastRow = 0;
    std::vector<std::uint32_t> pixels;
    {
        // The sink appends to file by reference, so file is declared outside the block and
        // outlives the writer.
        PngStreamWriter png(
            kWidth, kHeight, channels,
            [&](std::span<const std::uint8_t> bytes) {
                file.insert(file.end(), bytes.begin(), bytes.end());
            },
            0);
        std::uint32_t state = 1;
        for (int y = 0; y < kHeight; ++y) {
            // Measured before the last row is handed over, so whatever is counted left during
            // earlier rows.
            if (y == kHeight - 1) {
                sentBeforeLastRow = file.size();
            }
            const std::vector<std::uint32_t> row = NoiseRow(kWidth, state);
            pixels.insert(pixels.end(), row.begin(), row.end());
            png.WriteRow(row);
        }
        png.Finish();
    }
    // The bound is 180000 bytes: half of the 360000 that the RGB pixels take, and less than half
    // of the 480000 for RGBA.
    EXPECT_GT(sentBeforeLastRow, std::size_t{kWidth} * kHeight * 3 / 2) << "rows held back";
    const DecodedPng decoded = DecodePng(file);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    const bool alpha = channels == PngChannels::Rgba;
    ASSERT_EQ(decoded.alpha, alpha);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // RGB stores no alpha, so those pixels must come back opaque.
        ASSERT_EQ(decoded.pixels[i], alpha ? pixels[i] : (pixels[i] | 0xFF000000U)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, PngStreamWriterChannels,
                         ::testing::Values(PngChannels::Rgb, PngChannels::Rgba));

TEST(PngStreamWriter, RefusesRowsThatDoNotFitTheImage)
{
    const auto ignore = [](std::span<const std::uint8_t>) {};
    EXPECT_THROW(PngStreamWriter(0, 5, PngChannels::Rgb, ignore), std::invalid_argument);
    EXPECT_THROW(PngStreamWriter(5, -1, PngChannels::Rgb, ignore), std::invalid_argument);
    PngStreamWriter png(2, 1, PngChannels::Rgb, ignore);
    // The refusal leaves the writer usable: the same object takes its row and finishes below.
    EXPECT_THROW(png.Finish(), std::logic_error) << "no rows yet";
    // Three pixels do not fit a width of 2. The refused row does not count, or the good one after
    // it would be past the end.
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(3)), std::invalid_argument);
    png.WriteRow(std::vector<std::uint32_t>(2));
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(2)), std::logic_error) << "past the end";
    png.Finish();
}

TEST(PngStreamWriter, SinkFailureStopsTheWriting)
{
    int calls = 0;
    const auto failing = [&calls](std::span<const std::uint8_t>) {
        // Two sends succeed and the third throws. As neither the constructor nor WriteRow is
        // expected to throw, that third send has to happen inside Finish.
        if (++calls == 3) {
            throw std::runtime_error("disk full");
        }
    };
    PngStreamWriter png(1, 1, PngChannels::Rgb, failing);
    png.WriteRow(std::vector<std::uint32_t>(1));
    EXPECT_THROW(png.Finish(), std::runtime_error) << "the IDAT chunk is the third send";
}

} // namespace
