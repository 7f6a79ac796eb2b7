// The click's whole client area at sizes other than the stored one, pixel by pixel against a
// model drawn from the definition: black paint area, red escaped points, the rest untouched.
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "main_window_fixture.h"

#include <span>
#include <utility>
#include <vector>

namespace {

using toolkit::Pixel;
using toolkit::Rect;

class PictureSizesTest : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    // What the click must leave: the client area as it was, the visible paint area black, and
    // each escaped grid point's pixel red.
    [[nodiscard]] std::vector<Pixel> Model() const
    {
        const toolkit::Surface& surface = form_->ClientSurface();
        std::vector<Pixel> pixels(surface.Pixels().begin(), surface.Pixels().end());
        const Rect box = form_->PaintBox1->BoundsRect();
        const Rect area = box.Intersect(surface.Bounds());
        const int halfWidth = surface.Width() / 2;
        const int halfHeight = surface.Height() / 2;
        const fractal::ExtendedPrecision precision;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const int gridX = x - box.left - halfWidth;
                const int gridY = y - box.top - halfHeight;
                const bool onGrid = gridX <= halfWidth && gridY <= halfHeight;
                const int k = onGrid ? fractal::EscapeCount(gridX, gridY) : fractal::kStepCap;
                const toolkit::TColor color =
                    k < fractal::kStepCap ? toolkit::RGBToColor(fractal::ShadeOf(k)->red, 0, 0)
                                          : toolkit::clBlack;
                pixels[static_cast<std::size_t>(y * surface.Width() + x)] = toolkit::ToPixel(color);
            }
        }
        return pixels;
    }
};

TEST_F(PictureSizesTest, EveryPixelIsTheDefinitions)
{
    const std::pair<int, int> sizes[] = {{1920, 1080}, {1000, 1500}, {1, 1},     {300, 200},
                                         {20, 12},     {865, 687},   {833, 641}, {2000, 700}};
    for (const auto& [width, height] : sizes) {
        Peer().Resize(width, height);
        const std::vector<Pixel> expected = Model();
        form_->Button1->Click();
        const std::span<const Pixel> actual = form_->ClientSurface().Pixels();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i]) << width << " x " << height << ", client pixel "
                                              << i % static_cast<std::size_t>(width) << ", "
                                              << i / static_cast<std::size_t>(width);
        }
    }
}

} // namespace
