// The render's file holds the window's picture pixel for pixel: the paint area after a click on
// the in-memory window at the same client size, and the grid point by point from the kernel.
#include "expected_picture.h"
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

constexpr int kPaintLeft = 16;
constexpr int kPaintTop = 8;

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
    ASSERT_EQ(png.width, 816);
    ASSERT_EQ(png.height, 632);
    const Capture window = ExpectedClientArea(width, height);
    const int shownWidth = std::min(816, width - kPaintLeft);
    const int shownHeight = std::min(632, height - kPaintTop);
    int differences = 0;
    for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
            differences +=
                (png.At(x, y) & 0xFFFFFFU) != window.At(kPaintLeft + x, kPaintTop + y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(shownWidth * shownHeight, 0);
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
    const fractal::ExtendedPrecision precision;
    for (int y = -23; y <= 23; ++y) {
        for (int x = -32; x <= 32; ++x) {
            const int k = fractal::EscapeCount(x, y);
            const std::uint32_t red = k < fractal::kStepCap ? fractal::ShadeOf(k)->red : 0U;
            ASSERT_EQ(png.At(32 + x, 23 + y), 0xFF000000U | red << 16U) << x << ", " << y;
        }
    }
}

TEST(RenderFullGrid, StartsAtThePaintAreasTopLeftCorner)
{
    ScratchFolder folder;
    const DecodedPng paintArea = Render(folder, {});
    const DecodedPng grid = Render(folder, {"--full-grid"});
    ASSERT_EQ(grid.width, 865);
    ASSERT_EQ(grid.height, 687);
    for (int y = 0; y < paintArea.height; ++y) {
        for (int x = 0; x < paintArea.width; ++x) {
            ASSERT_EQ(grid.At(x, y), paintArea.At(x, y)) << x << ", " << y;
        }
    }
}

} // namespace
