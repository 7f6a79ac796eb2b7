// SPDX-License-Identifier: MIT
// The render's file holds the window's picture pixel for pixel: the expected paint area at the
// same client size, and the whole grid point by point.
#include "expected_picture.h"
#include "main_layout.h"
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

Image ImageOf(const DecodedPng& png)
{
    return {png.width, png.height, png.pixels};
}

DecodedPng Render(const ScratchFolder& folder, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments = options;
    arguments.push_back((folder / "ship.png").string());
    const RenderRun run = RunRender(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadPng(folder / "ship.png");
}

struct ClientSize {
    int width;
    int height;
};

void PrintTo(const ClientSize& size, std::ostream* out)
{
    *out << size.width << 'x' << size.height;
}

class RenderPicture : public ::testing::TestWithParam<ClientSize> {};

// Where the client area cuts the paint area off, only the part the window shows is compared.
TEST_P(RenderPicture, EqualsTheWindowsPaintAreaAfterAClick)
{
    const auto [width, height] = GetParam();
    ScratchFolder folder;
    const DecodedPng png =
        Render(folder, {"--client", std::to_string(width) + "x" + std::to_string(height)});
    const toolkit::Rect area = StoredMainLayout().paintArea;
    ASSERT_EQ(png.width, area.Width());
    ASSERT_EQ(png.height, area.Height());
    const Image window = ExpectedPaintArea(width, height);
    ASSERT_FALSE(window.IsEmpty());
    EXPECT_EQ(Differences(ImageOf(png), window), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderPicture,
                         ::testing::Values(ClientSize{864, 687}, ClientSize{1000, 700},
                                           ClientSize{833, 641}, ClientSize{301, 200},
                                           ClientSize{3000, 2001}));

TEST(RenderFullGrid, IsEveryGridPointInItsShadeOrBlack)
{
    ScratchFolder folder;
    const DecodedPng png = Render(folder, {"--full-grid", "--client", "64x47"});
    ASSERT_EQ(png.width, 65);
    ASSERT_EQ(png.height, 47);
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            ASSERT_EQ(png.At(x, y), 0xFF000000U | ExpectedPixel(x, y, 64, 47)) << x << ", " << y;
        }
    }
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Picture {
    const char* name;
    bool fullGrid;
    int clientWidth;
    int clientHeight;
};

void PrintTo(const Picture& picture, std::ostream* out)
{
    *out << picture.name;
}

class RenderThreads : public ::testing::TestWithParam<Picture> {};

// The rows go to the threads in bands of about a mebibyte; whatever the count of threads, and
// wherever a band ends, the file is the same, byte for byte, and holds the window's picture.
TEST_P(RenderThreads, WriteTheSameFileOfTheSamePicture)
{
    const auto [name, fullGrid, width, height] = GetParam();
    std::vector<std::string> options{"--client",
                                     std::to_string(width) + "x" + std::to_string(height)};
    if (fullGrid) {
        options.emplace_back("--full-grid");
    }
    ScratchFolder folder;
    const DecodedPng png = Render(folder, options);
    const std::vector<std::uint8_t> file = Bytes(folder / "ship.png");
    EXPECT_EQ(InflatedImageData(file).size(), static_cast<std::size_t>(png.height) *
                                                  (1 + (3 * static_cast<std::size_t>(png.width))))
        << "one zlib stream, its checksum whole";
    if (fullGrid) {
        ASSERT_EQ(png.width, 2 * (width / 2) + 1);
        ASSERT_EQ(png.height, 2 * (height / 2) + 1);
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x) {
                ASSERT_EQ(png.At(x, y), 0xFF000000U | ExpectedPixel(x, y, width, height))
                    << x << ", " << y;
            }
        }
    } else {
        EXPECT_EQ(Differences(ImageOf(png), ExpectedPaintArea(width, height)), 0);
    }
    for (const char* threads : {"1", "2", "3"}) {
        std::vector<std::string> counted = options;
        counted.insert(counted.end(), {"--threads", threads});
        (void)Render(folder, counted);
        EXPECT_TRUE(Bytes(folder / "ship.png") == file) << "--threads " << threads;
    }
}

// Bands of 1 MiB / (1 + 3 * width) rows: one of a single pixel; 2 of 428 and 204 rows of the
// paint area; 3 of 5349, 5349 and 1303 rows of 65 pixels; 6 of 3 rows and 2 of 99999 pixels.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderThreads,
    ::testing::Values(Picture{"OnePixel", true, 1, 1}, Picture{"PaintArea", false, 864, 687},
                      Picture{"TallGrid", true, 64, 12000}, Picture{"WideGrid", true, 99999, 16}),
    [](const ::testing::TestParamInfo<Picture>& test) { return std::string(test.param.name); });

TEST(RenderFullGrid, StartsAtThePaintAreasTopLeftCorner)
{
    ScratchFolder folder;
    const DecodedPng paintArea = Render(folder, {});
    const DecodedPng grid = Render(folder, {"--full-grid"});
    const MainLayout& layout = StoredMainLayout();
    ASSERT_EQ(grid.width, 2 * (layout.clientWidth / 2) + 1);
    ASSERT_EQ(grid.height, 2 * (layout.clientHeight / 2) + 1);
    for (int y = 0; y < paintArea.height; ++y) {
        for (int x = 0; x < paintArea.width; ++x) {
            ASSERT_EQ(grid.At(x, y), paintArea.At(x, y)) << x << ", " << y;
        }
    }
}

} // namespace
