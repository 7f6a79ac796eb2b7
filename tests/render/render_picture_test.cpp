// SPDX-License-Identifier: MIT
// The render's file holds the window's picture pixel for pixel: the expected paint area at the
// same client size, and the whole grid point by point.
#include "expected_picture.h"
#include "main_layout.h"
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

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
