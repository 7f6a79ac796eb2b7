// SPDX-License-Identifier: MIT
// A whole picture through zlib alone, as the program saves and copies it, read back by libpng:
// its pixels in one band and in several, its text chunks, and the file's errors.
#include "png_reader.h"
#include "pngfile/picture_png.h"
#include "pngfile/text_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every byte of a pixel differs from its left neighbour's in both directions, so that a Sub
// filter that borrows across bytes or channels shows.
std::vector<std::uint32_t> PictureOf(int width, int height)
{
    std::vector<std::uint32_t> pixels;
    std::uint32_t state = 11;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525U + 1013904223U;
        pixels.push_back(i % 3 == 0 ? 0x00FF01U : state >> 8U);
    }
    return pixels;
}

struct Size {
    int width;
    int height;
};

class PicturePngTest : public ::testing::TestWithParam<Size> {};

// 1 x 1, an odd width, and rows of more than a band's mebibyte in all (several bands).
TEST_P(PicturePngTest, DecodesToThePixelsWithTheText)
{
    const auto [width, height] = GetParam();
    const std::vector<std::uint32_t> pixels = PictureOf(width, height);
    const std::vector<pngfile::TextChunk> text{{"Burning Ship scale", "0.005"},
                                               {"Comment", "two chunks, in order"}};
    const std::vector<std::uint8_t> file = pngfile::EncodePicturePng(width, height, pixels, text);
    const DecodedPng decoded = DecodePng(file);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    EXPECT_FALSE(decoded.alpha);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(decoded.pixels[i], 0xFF000000U | pixels[i]) << "pixel " << i;
    }
    EXPECT_NO_THROW((void)InflatedImageData(file)); // the stream's end and checksum, strictly

    const fs::path path = fs::temp_directory_path() /
                          ("burning-ship-picture-png-" + std::to_string(::getpid()) + ".png");
    pngfile::WritePicturePng(path, width, height, pixels, text);
    EXPECT_EQ(pngfile::ReadPngHead(path).text, text);
    EXPECT_EQ(ReadPng(path).pixels, decoded.pixels);
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PicturePngTest,
                         ::testing::Values(Size{1, 1}, Size{817, 3}, Size{1001, 1200}));

TEST(PicturePngErrors, PixelsThatDoNotFillTheSidesAndAFileThatCannotBeMade)
{
    const std::vector<std::uint32_t> pixels(6);
    EXPECT_THROW((void)pngfile::EncodePicturePng(2, 2, pixels), std::invalid_argument);
    EXPECT_THROW((void)pngfile::EncodePicturePng(0, 6, pixels), std::invalid_argument);
    const std::vector<pngfile::TextChunk> badKeyword{{" bad", ""}};
    EXPECT_THROW((void)pngfile::EncodePicturePng(3, 2, pixels, badKeyword), std::invalid_argument);
    // A folder stands where the file would go: the message names the path and says why.
    const fs::path folder = fs::temp_directory_path();
    try {
        pngfile::WritePicturePng(folder, 3, 2, pixels);
        ADD_FAILURE() << "wrote over a folder";
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find(folder.string()), std::string::npos) << what;
        EXPECT_NE(what.find("directory"), std::string::npos) << what;
    }
}

} // namespace
