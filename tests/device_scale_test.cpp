// SPDX-License-Identifier: MIT
// A scaled window's device pixels and the logical pixels they show, worked out by hand: each
// device pixel d shows the logical pixel under its centre d + 1/2, a centre on a line between two
// showing the right or lower one, at ratios of a scaled Qt window and at DPIs of a Windows one.
#include "toolkit/device_scale.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

using toolkit::DeviceScale;
using toolkit::Rect;

struct Case {
    const char* name;
    DeviceScale scale;
    // Device pixel, the logical pixel it shows.
    std::vector<std::pair<int, int>> sources;
    // Logical pixel, the first device pixel that shows it or one beyond it.
    std::vector<std::pair<int, int>> firsts;
};

TEST(DeviceScaleTest, EachDevicePixelShowsTheLogicalPixelUnderItsCentre)
{
    const std::vector<Case> cases = {
        // Every logical pixel a 2 x 2 block, left of 0 too.
        {"ratio 2",
         {2, 1},
         {{-3, -2}, {-2, -1}, {-1, -1}, {0, 0}, {1, 0}, {2, 1}, {3, 1}},
         {{-1, -2}, {0, 0}, {1, 2}, {2, 4}}},
        // Centres 1.5 and 4.5 lie on the lines at logical 1 and 3.
        {"ratio 1.5",
         {1.5, 1},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}},
         {{0, 0}, {1, 1}, {2, 3}, {3, 4}}},
        {"144 dpi",
         {144, 96},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}},
         {{0, 0}, {1, 1}, {2, 3}, {3, 4}}},
        // Centre 2.5 lies on the line at logical 2; logical 5 shows from device 6 (5.5 / 1.25).
        {"ratio 1.25",
         {1.25, 1},
         {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 5}},
         {{2, 2}, {3, 4}, {5, 6}}},
        {"120 dpi",
         {120, 96},
         {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 5}},
         {{2, 2}, {3, 4}, {5, 6}}},
        // 25 device pixels to 24 logical: centres 12.5 and 37.5 lie on the lines at 12 and 36.
        {"100 dpi",
         {100, 96},
         {{11, 11}, {12, 12}, {24, 23}, {36, 35}, {37, 36}},
         {{12, 12}, {24, 25}, {36, 37}}},
        // Below 1 a logical pixel may show on no device pixel: logical 1 lies between the centres
        // 0.5 (logical 2/3) and 1.5 (logical 2).
        {"72 dpi", {72, 96}, {{0, 0}, {1, 2}, {2, 3}}, {{1, 1}, {2, 1}, {3, 2}}},
        // A ratio is a double: 1.1 is a little above eleven tenths, so the centre 16.5 falls just
        // short of logical 15, and 5.5 rounds to 5 in the division.
        {"ratio 1.1", {1.1, 1}, {{5, 5}, {16, 14}}, {{5, 5}, {15, 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [device, source] : c.sources) {
            EXPECT_EQ(c.scale.SourceOf(device), source) << "device " << device;
        }
        for (const auto& [logical, first] : c.firsts) {
            EXPECT_EQ(c.scale.FirstShowing(logical), first) << "logical " << logical;
        }
    }
}

TEST(DeviceScaleTest, ARectangleCoversTheDevicePixelsWhoseCentresFallInIt)
{
    EXPECT_EQ(DeviceScale(2, 1).Showing({1, 2, 3, 5}), (Rect{2, 4, 6, 10}));
    EXPECT_EQ(DeviceScale(144, 96).Showing({0, 1, 3, 2}), (Rect{0, 1, 4, 3}));
    EXPECT_TRUE(DeviceScale(72, 96).Showing({1, 1, 2, 2}).IsEmpty());
}

// Past the ends of int the answers stop at them.
TEST(DeviceScaleTest, StopsAtTheEndsOfInt)
{
    constexpr int kGreatest = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    EXPECT_EQ(DeviceScale(1, 96).SourceOf(kGreatest), kGreatest);
    EXPECT_EQ(DeviceScale(1, 96).SourceOf(kLeast), kLeast);
    EXPECT_EQ(DeviceScale(2, 1).FirstShowing(kGreatest), kGreatest);
    EXPECT_EQ(DeviceScale(2, 1).FirstShowing(kLeast), kLeast);
}

} // namespace
