// SPDX-License-Identifier: MIT
// The whole picture that a click leaves in the paint area, on the in-memory back end.
#include "main_window_fixture.h"

#include <array>
#include <numeric>
#include <vector>

namespace {

using toolkit::TColor;

// Clicks the form's button and examines the resulting pixels in three ways: totals per shade,
// single known pixels, and comparison with a computed picture or an earlier click. The fixture
// starts the form before each test, and a test that needs another client size resizes the window
// first, because a click draws for the size it finds. Totals catch broad changes in the drawing,
// while the comparisons catch pixels that moved.
struct ShadeCounts {
    int black = 0;
    std::array<int, 256> reds{};
};

class PictureTest : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    // Coordinates are relative to the paint area, and pixels are stored row by row, so two results
    // can be compared directly as vectors.
    [[nodiscard]] std::vector<TColor> PaintArea() const
    {
        const toolkit::Rect area = Layout().paintArea;
        std::vector<TColor> pixels;
        for (int y = 0; y < area.Height(); ++y) {
            for (int x = 0; x < area.Width(); ++x) {
                pixels.push_back(PaintPixel(x, y));
            }
        }
        return pixels;
    }
};

ShadeCounts Count(const std::vector<TColor>& pixels)
{
    ShadeCounts counts;
    for (const TColor color : pixels) {
        // A TColor keeps red in its lowest byte, so the mask covers green and blue:
        // RGBToColor(100, 0, 0) is 0x000064 and passes.
        EXPECT_EQ(color & 0xFFFF00U, 0U) << "only reds and black";
        if (color == toolkit::clBlack) {
            ++counts.black;
        } else {
            // The mask limits the index to 0 to 255, the exact range of the array.
            ++counts.reds.at(color & 0xFFU);
        }
    }
    return counts;
}

TEST_F(PictureTest, ShadesAtTheStoredSize)
{
    form_->Button1->Click();
    const ShadeCounts counts = Count(PaintArea());
    EXPECT_EQ(counts.black, 81011);
    // Each pixel is counted once, as black or as a red, so the two totals add up to the area:
    // 81011 + 434701 = 515712 = 816 * 632. A change to the paint area's size therefore changes
    // these numbers too.
    EXPECT_EQ(std::accumulate(counts.reds.begin(), counts.reds.end(), 0), 434701);
    EXPECT_EQ(counts.reds[50], 0);
    EXPECT_EQ(counts.reds[100], 67796);
    EXPECT_EQ(counts.reds[150], 200536);
    EXPECT_EQ(counts.reds[200], 76960);
}

TEST_F(PictureTest, KnownPixelsAndTheGridCentre)
{
    form_->Button1->Click();
    EXPECT_EQ(PaintPixel(0, 0), toolkit::RGBToColor(100, 0, 0));
    // The last pixel of the 816 by 632 area, opposite the corner checked above.
    EXPECT_EQ(PaintPixel(815, 631), toolkit::RGBToColor(100, 0, 0));
    EXPECT_EQ(PaintPixel(92, 333), toolkit::RGBToColor(200, 0, 0));
    EXPECT_EQ(PaintPixel(432, 343), toolkit::clBlack);
    EXPECT_EQ(PaintPixel(332, 343), toolkit::clBlack);
}

TEST_F(PictureTest, DrawsOnlyInsideThePaintArea)
{
    const toolkit::Surface& surface = form_->ClientSurface();
    const toolkit::Pixel background = surface.Background();
    form_->Button1->Click();
    const toolkit::Rect area = form_->PaintBox1->BoundsRect();
    const toolkit::Rect button = form_->Button1->BoundsRect();
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            // The button lies outside the paint area and has its own look, so its bounds are left
            // out as well.
            if (!area.Contains(x, y) && !button.Contains(x, y)) {
                ASSERT_EQ(surface.At(x, y), background) << x << ", " << y;
            }
        }
    }
}

// Would fail if a click left behind state that changed the next drawing.
TEST_F(PictureTest, SecondClickDrawsTheSamePicture)
{
    form_->Button1->Click();
    const std::vector<TColor> first = PaintArea();
    form_->Button1->Click();
    EXPECT_EQ(PaintArea(), first);
}

TEST_F(PictureTest, PaintAreaShowsTheBackgroundUntilTheFirstClick)
{
    // The surface holds its background as a Pixel, so it is converted before it is compared with
    // the TColor of PaintPixel.
    const TColor background = toolkit::ToColor(form_->ClientSurface().Background());
    EXPECT_EQ(PaintPixel(0, 0), background);
    EXPECT_EQ(PaintPixel(432, 343), background);
}

// The grid's centre follows the client size at the moment of the click; the paint area does not.
TEST_F(PictureTest, ResizedWindowMovesTheGridCentre)
{
    Peer().Resize(1000, 700);
    form_->Button1->Click();
    EXPECT_EQ(form_->PaintBox1->Width(), Layout().paintArea.Width());
    // The canvas is as wide as the client area, not as the paint box whose width was just checked.
    EXPECT_EQ(form_->PaintBox1->Canvas()->Width(), 1000);
    EXPECT_EQ(Differences(PaintAreaShown(), ExpectedPaintArea(1000, 700)), 0);
}

// A window made smaller and larger again shows the picture it showed. A click while it is small
// draws the picture of that size within what it shows; the rest of the paint area comes back as
// it was.
TEST_F(PictureTest, SmallerWindowKeepsThePictureForWhenItGrowsBack)
{
    const int width = Layout().clientWidth;
    const int height = Layout().clientHeight;
    form_->Button1->Click();
    Peer().Resize(400, 300);
    Peer().Resize(width, height);
    // No click came between the two resizes, so this picture can only be the one drawn before the
    // window shrank.
    EXPECT_EQ(Differences(PaintAreaShown(), ExpectedPaintArea(width, height)), 0);

    Peer().Resize(400, 300);
    form_->Button1->Click();
    Peer().Resize(width, height);
    Image expected = ExpectedPaintArea(width, height);
    const Image small = ExpectedPaintArea(400, 300);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            // Both images start at the paint area's top left corner, so x and y carry over
            // unchanged. The row step must be the width of the large image; that of the small one
            // would skew the patch.
            expected.pixels[static_cast<std::size_t>(y * expected.width + x)] = small.At(x, y);
        }
    }
    EXPECT_EQ(Differences(PaintAreaShown(), expected), 0);
}

// Halving in whole numbers drops the remainder, so 864 and 865 both give 432. This holds only
// while the stored width is even; from an odd width, one more pixel would move the centre.
TEST_F(PictureTest, OddClientWidthGivesTheSameHalfWidth)
{
    form_->Button1->Click();
    const std::vector<TColor> even = PaintArea();
    Peer().Resize(Layout().clientWidth + 1, Layout().clientHeight);
    form_->Button1->Click();
    EXPECT_EQ(PaintArea(), even);
}

} // namespace
