// The render's file holds the window's picture pixel for pixel: the paint area after a click on
// the in-memory window at the same client size, and the grid point by point from the kernel.
#include "expected_picture.h"
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"
#include "toolkit/stored_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// The main window's paint area, as its form lays it out.
toolkit::Rect PaintArea()
{
    return toolkit::ReadStoredLayout("TFORM1").BoundsOf("PaintBox1");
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
    const toolkit::Rect paint = PaintArea();
    ASSERT_EQ(png.width, paint.Width());
    ASSERT_EQ(png.height, paint.Height());
    const Capture window = ExpectedClientArea(width, height);
    const int shownWidth = std::min(paint.Width(), width - paint.left);
    const int shownHeight = std::min(paint.Height(), height - paint.top);
    int differences = 0;
    for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
            differences +=
                (png.At(x, y) & 0xFFFFFFU) != window.At(paint.left + x, paint.top + y) ? 1 : 0;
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
    const toolkit::StoredLayout form = toolkit::ReadStoredLayout("TFORM1");
    ASSERT_EQ(grid.width, 2 * (form.clientWidth / 2) + 1);
    ASSERT_EQ(grid.height, 2 * (form.clientHeight / 2) + 1);
    for (int y = 0; y < paintArea.height; ++y) {
        for (int x = 0; x < paintArea.width; ++x) {
            ASSERT_EQ(grid.At(x, y), paintArea.At(x, y)) << x << ", " << y;
        }
    }
}

} // namespace
