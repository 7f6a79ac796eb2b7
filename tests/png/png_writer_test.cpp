// SPDX-License-Identifier: MIT
// The PNG writer, read back by libpng: a streamed picture decodes to the rows given and leaves
// before its last row; misuse, libpng's refusals and a failing sink end it with an exception.
#include "png_reader.h"
#include "pngfile/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using pngfile::Channels;
using pngfile::RowWriter;

// Noise, so that the data does not compress and leaves in many pieces.
std::vector<std::uint32_t> NoiseRow(int width, std::uint32_t& state)
{
    std::vector<std::uint32_t> row;
    for (int x = 0; x < width; ++x) {
        // The state belongs to the caller, so the next row carries on the sequence instead of
        // repeating it. The arithmetic wraps at 32 bits: state 1 gives 0x3C88596C.
        state = state * 1664525U + 1013904223U;
        row.push_back(state);
    }
    return row;
}

// A sink that drops the bytes, for the tests that look only at exceptions.
const auto kIgnore = [](std::span<const std::uint8_t>) {};

class RowWriterChannels : public ::testing::TestWithParam<Channels> {};

TEST_P(RowWriterChannels, DecodesToTheRowsGivenAndStreamsBeforeTheLastRow)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    const Channels channels = GetParam();
    std::vector<std::uint8_t> file;
    std::size_t sentBeforeLastRow = 0;
    std::vector<std::uint32_t> pixels;
    {
        // The sink holds file by reference, so file is declared outside this block and outlives
        // the writer. Level 0 asks for no compression, which keeps the byte count below
        // predictable.
        RowWriter png(
            kWidth, kHeight, channels,
            [&](std::span<const std::uint8_t> bytes) {
                file.insert(file.end(), bytes.begin(), bytes.end());
            },
            0);
        std::uint32_t state = 1;
        for (int y = 0; y < kHeight; ++y) {
            // Measured before the last WriteRow, so that neither that row nor what Finish sends is
            // counted.
            if (y == kHeight - 1) {
                sentBeforeLastRow = file.size();
            }
            const std::vector<std::uint32_t> row = NoiseRow(kWidth, state);
            pixels.insert(pixels.end(), row.begin(), row.end());
            png.WriteRow(row);
        }
        png.Finish();
    }
    // The bound is 400 * 300 * 3 / 2 = 180000 bytes: half of the Rgb picture's 360000 and three
    // eighths of the Rgba picture's 480000.
    EXPECT_GT(sentBeforeLastRow, std::size_t{kWidth} * kHeight * 3 / 2) << "rows held back";
    const DecodedPng decoded = DecodePng(file);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    const bool alpha = channels == Channels::Rgba;
    ASSERT_EQ(decoded.alpha, alpha);
    EXPECT_TRUE(decoded.colour);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // With Rgb the row's top byte is dropped and the decoder fills in 0xFF, so the first
        // pixel, 0x3C88596C, comes back as 0xFF88596C.
        ASSERT_EQ(decoded.pixels[i], alpha ? pixels[i] : (pixels[i] | 0xFF000000U)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, RowWriterChannels,
                         ::testing::Values(Channels::Rgb, Channels::Rgba),
                         [](const ::testing::TestParamInfo<Channels>& test) {
                             return test.param == Channels::Rgba ? "Rgba" : "Rgb";
                         });

TEST(RowWriter, RefusesRowsThatDoNotFitTheImage)
{
    EXPECT_THROW(RowWriter(0, 5, Channels::Rgb, kIgnore), std::invalid_argument);
    EXPECT_THROW(RowWriter(5, -1, Channels::Rgb, kIgnore), std::invalid_argument);
    // One writer takes both the misuse and the right calls, in this order, to show that a refusal
    // neither counts as a row nor spoils the writer: the last Finish still succeeds.
    RowWriter png(2, 1, Channels::Rgb, kIgnore);
    EXPECT_THROW(png.Finish(), std::logic_error) << "no rows yet";
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(3)), std::invalid_argument);
    png.WriteRow(std::vector<std::uint32_t>(2));
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(2)), std::logic_error) << "past the end";
    png.Finish();
}

// libpng reports these through its longjmp; they arrive as exceptions, and nothing leaks (the
// sanitizer build).
TEST(RowWriter, LibpngsRefusalsBecomeErrorsWithItsReason)
{
    try {
        // libpng's default limit is a width of 1,000,000. The refusal comes from the constructor,
        // and its message is looked at, hence the try block.
        RowWriter png(2'000'000, 1, Channels::Rgb, kIgnore);
        ADD_FAILURE() << "a width past libpng's limit";
    } catch (const pngfile::Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("libpng: ")) << error.what();
    }
    // The constructor takes the bad level without complaint; the refusal comes with the first row.
    RowWriter png(1, 1, Channels::Rgb, kIgnore, 42);
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(1)), pngfile::Error) << "level 42";
    EXPECT_THROW(png.WriteRow(std::vector<std::uint32_t>(1)), std::logic_error)
        << "nothing more once libpng has failed";
}

// A type of its own, so that EXPECT_THROW tells the sink's exception, passed through unchanged,
// from another runtime_error.
struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("disk full") {}
};

// The sink's own exception comes out of the call that was writing, early or at the end.
TEST(RowWriter, SinkFailureStopsTheWritingWithTheSinksException)
{
    // Call 1 fails on the first bytes sent, call 3 after two pieces have been accepted.
    for (const int failingCall : {1, 3}) {
        int calls = 0;
        const auto failing = [&](std::span<const std::uint8_t>) {
            if (++calls == failingCall) {
                throw DiskFull();
            }
        };
        RowWriter png(400, 300, Channels::Rgb, failing, 0);
        std::uint32_t state = 1;
        // Rows and Finish stand in one callable because the test does not fix which of them makes
        // the failing call.
        const auto write = [&] {
            for (int y = 0; y < 300; ++y) {
                png.WriteRow(NoiseRow(400, state));
            }
            png.Finish();
        };
        EXPECT_THROW(write(), DiskFull) << failingCall;
        // Equal counts show that the sink was not called again after it threw.
        EXPECT_EQ(calls, failingCall);
    }
    int calls = 0;
    RowWriter small(1, 1, Channels::Rgb, [&](std::span<const std::uint8_t>) {
        ++calls;
        throw DiskFull();
    });
    // This must not reach the sink: a DiskFull thrown here would escape and fail the test.
    small.WriteRow(std::vector<std::uint32_t>(1));
    EXPECT_THROW(small.Finish(), DiskFull) << "a small file leaves whole at the end";
    EXPECT_EQ(calls, 1);
}

TEST(WritePng, WritesTheWholeImageOrSaysWhyNot)
{
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "png-writer-test.png";
    // The alphas differ, and one is 0 over a colour that is not black, so a writer that multiplied
    // colour by alpha or dropped it would show.
    const std::vector<std::uint32_t> pixels{0x80102030, 0xFF405060, 0x00708090,
                                            0x11A0B0C0, 0x22D0E0F0, 0x33010203};
    pngfile::WritePng(path, 3, 2, pixels, Channels::Rgba);
    const DecodedPng decoded = ReadPng(path);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixels, pixels);
    std::filesystem::remove(path);
    // Six pixels do not fill 2 x 2, which takes four.
    EXPECT_THROW(pngfile::WritePng(path, 2, 2, pixels, Channels::Rgb), std::invalid_argument);
    // The path has named only a file, so there is no folder to hold this one.
    EXPECT_THROW(pngfile::WritePng(path / "in-no-folder.png", 3, 2, pixels, Channels::Rgb),
                 std::runtime_error);
}

} // namespace
