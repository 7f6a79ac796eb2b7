// SPDX-License-Identifier: MIT
// The click's whole client area at the stored size and others, pixel by pixel against the
// expected picture: the paint area's shown part as defined, the rest untouched.
#include "main_window_fixture.h"

#include <utility>

namespace {

class PictureSizesTest : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    // What the click must leave: the client area as it was, with the expected picture over the
    // part of the paint area that it shows.
    [[nodiscard]] Image Model() const
    {
        Image model = ClientArea();
        const Image picture = ExpectedPaintArea(model.width, model.height);
        const toolkit::Rect area = Layout().paintArea;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                model.pixels[Area(model.width, area.top + y) +
                             static_cast<std::size_t>(area.left + x)] = picture.At(x, y);
            }
        }
        return model;
    }
};

TEST_F(PictureSizesTest, EveryPixelIsTheDefinitions)
{
    const std::pair<int, int> sizes[] = {{Layout().clientWidth, Layout().clientHeight},
                                         {1920, 1080},
                                         {1000, 1500},
                                         {1, 1},
                                         {300, 200},
                                         {20, 12},
                                         {865, 687},
                                         {833, 641},
                                         {2000, 700}};
    for (const auto& [width, height] : sizes) {
        Peer().Resize(width, height);
        const Image expected = Model();
        form_->Button1->Click();
        const Image actual = ClientArea();
        ASSERT_EQ(actual.width, expected.width);
        ASSERT_EQ(actual.height, expected.height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(actual.At(x, y), expected.At(x, y))
                    << width << " x " << height << ", client pixel " << x << ", " << y;
            }
        }
    }
}

} // namespace
