// SPDX-License-Identifier: MIT
// X servers whose default visual is not 24-bit TrueColor: the program opens its window all the
// same and shows the picture as exactly as the visual it uses can, each colour rounded to the
// visual's bits or to the nearest colour of its colormap.
#include "real_window_fixture.h"
#include "visual_model.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using toolkit::Rect;

constexpr std::uint32_t kBackground = 0xF0F0F0;

struct Screen {
    const char* name;
    const char* screen;
    std::vector<std::string> options;
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

class VisualTest : public RealWindowTest, public ::testing::WithParamInterface<Screen> {
protected:
    VisualTest()
        : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM},
                                kWindowTimeout,
                                kWindowTimeout,
                                GetParam().screen,
                                GetParam().options})
    {}
};

TEST_P(VisualTest, OpensAndShowsThePictureAsTheVisualCan)
{
    Start();
    ASSERT_TRUE(Running()) << program_->StandardError();
    ClickButton();
    const VisualModel model(client_->Window());

    const Image expected = model.Of(ExpectedPaintArea(Layout().clientWidth, Layout().clientHeight));
    std::vector<std::uint32_t> values = expected.pixels;
    std::sort(values.begin(), values.end());
    EXPECT_GT(std::unique(values.begin(), values.end()) - values.begin(), 3)
        << "the picture keeps shades on this visual";
    const Rect area = ShownPaintArea(Layout().clientWidth, Layout().clientHeight);
    const Capture shown = client_->WaitFor(
        area, [&](const Capture& c) { return Mismatches(c, expected) == 0; }, kWindowTimeout);
    EXPECT_EQ(Mismatches(shown, expected), 0);
    const Capture corner = client_->Grab({2, 2, 3, 3});
    EXPECT_EQ(corner.At(0, 0), model.Of(kBackground)) << "the background";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, VisualTest,
    ::testing::Values(Screen{"TrueColor16", "1280x1024x16", {}},
                      Screen{"PseudoColor8", "1280x1024x8", {}},
                      Screen{"TrueColor30", "1280x1024x30", {}},
                      Screen{"TrueColor8", "1280x1024x8", {"-cc", "4"}},
                      Screen{"DirectColor16", "1280x1024x16", {"-cc", "5"}},
                      Screen{"DirectColor24WithTrueColor24", "1280x1024x24", {"-cc", "5"}},
                      // The same conversions into requests rather than a shared image.
                      Screen{"TrueColor16WithoutShm", "1280x1024x16", {"-extension", "MIT-SHM"}},
                      Screen{"PseudoColor8WithoutShm", "1280x1024x8", {"-extension", "MIT-SHM"}}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.name); });

} // namespace
