// SPDX-License-Identifier: MIT
// The click's whole client area at the stored size and others, pixel by pixel against the
// expected picture: the paint area's shown part as defined, the rest untouched; on one, two, three
// and all of the process's threads.
#include "main_window_fixture.h"
#include "parallel/pool.h"

#include <utility>

namespace {

class PictureSizesTest : public MainWindowTest {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { parallel::Pool::Process().SetLimit(0); }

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
        for (const int threads : {1, 2, 3, 0}) {
            parallel::Pool::Process().SetLimit(threads);
            form_->Button1->Click();
            const Image actual = ClientArea();
            ASSERT_EQ(actual.width, expected.width);
            ASSERT_EQ(actual.height, expected.height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(actual.At(x, y), expected.At(x, y))
                        << width << " x " << height << " on " << parallel::Pool::Process().Threads()
                        << " threads, client pixel " << x << ", " << y;
                }
            }
        }
    }
}

} // namespace
