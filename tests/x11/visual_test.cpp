// SPDX-License-Identifier: MIT
// X servers whose default visual is not 24-bit TrueColor: the program opens its window all the
// same and shows the picture as exactly as the visual it uses can, each colour rounded to the
// visual's bits or to the nearest colour of its colormap.
#include "real_window_fixture.h"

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

// Written as 0x00RRGGBB; the test passes it through the model before comparing, since the screen
// holds pixel values of the visual.
constexpr std::uint32_t kBackground = 0xF0F0F0;

// What a window's visual makes of a 0x00RRGGBB colour: the pixel value it stores.
class VisualModel {
public:
    // Copies all it needs from the server, the masks or the whole colormap, so the model stays
    // usable after the display is closed.
    VisualModel(Display* display, unsigned long window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        XVisualInfo wanted{};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
        if (info == nullptr) {
            return;
        }
        masks_ = {info->red_mask, info->green_mask, info->blue_mask};
        // For both classes the pixel is built from the masks alone; a DirectColor window's
        // colormap is not read.
        masked_ = info->c_class == TrueColor || info->c_class == DirectColor;
        // Stays empty for a masked visual, which leaves palette_ empty too. Otherwise it has one
        // element for each colormap entry.
        std::vector<XColor> colors(masked_ ? 0U : static_cast<std::size_t>(info->colormap_size));
        XFree(info);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            colors[i].pixel = i;
        }
        XQueryColors(display, attributes.colormap, colors.data(), static_cast<int>(colors.size()));
        for (const XColor& color : colors) {
            // X gives 16 bits a channel, and 65535 / 255 = 257, so the division brings them to 8
            // bits: 65535 becomes 255 and 0x8080 becomes 128.
            palette_.push_back({color.red / 257U, color.green / 257U, color.blue / 257U});
        }
    }

    [[nodiscard]] std::uint32_t Of(std::uint32_t rgb) const
    {
        const std::vector<unsigned> channels = {rgb >> 16U & 0xFFU, rgb >> 8U & 0xFFU, rgb & 0xFFU};
        return masked_ ? Masked(channels) : Nearest(channels);
    }

    [[nodiscard]] Image Of(const Image& image) const
    {
        Image converted = image;
        for (std::uint32_t& pixel : converted.pixels) {
            pixel = Of(pixel);
        }
        return converted;
    }

private:
    // Each channel to the nearest level of its mask's bits, in place.
    [[nodiscard]] std::uint32_t Masked(const std::vector<unsigned>& channels) const
    {
        std::uint32_t pixel = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned long mask = masks_[c];
            // Shifting the mask down to bit 0 gives its highest level. For the mask 0xF800 the
            // shift is 11 and the highest level 31, so a channel of 240 becomes 240 * 31 / 255 +
            // 0.5 = 29.67, cut to 29, and is stored as 29 << 11 = 0xE800.
            const auto levels = static_cast<double>(mask >> std::countr_zero(mask));
            const auto level = static_cast<std::uint32_t>(channels[c] * levels / 255.0 + 0.5);
            pixel |= level << static_cast<unsigned>(std::countr_zero(mask));
        }
        return pixel;
    }

    // The index of the first entry at the least distance.
    [[nodiscard]] std::uint32_t Nearest(const std::vector<unsigned>& channels) const
    {
        std::uint32_t best = 0;
        // Starts at the maximum so that the first entry is taken whatever its distance.
        long bestDistance = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            long distance = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                // Signed, because an entry brighter than the wanted channel gives a negative
                // difference: 240 against 255 is -15, which adds 225.
                const long d = static_cast<long>(channels[c]) - static_cast<long>(palette_[i][c]);
                distance += d * d;
            }
            // Strictly less: where the colormap holds the same colour twice, the lower index
            // stays, and a pixel shown with the other index would count as a mismatch.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<std::uint32_t>(i);
            }
        }
        return best;
    }

    bool masked_ = true;
    // In the order red, green, blue, matching the channels that Of splits a colour into.
    std::vector<unsigned long> masks_;
    // An entry's position is its pixel value, as the constructor queries pixel i into element i.
    std::vector<std::vector<unsigned>> palette_;
};

// Compares stored pixel values, not colours, so the expected image must already be converted by
// the model.
int Mismatches(const Image& shown, const Image& expected)
{
    if (shown.width != expected.width || shown.height != expected.height) {
        // One more than the number of shown pixels, so a wrong size never reads as a match, even
        // for an empty capture: 10 x 10 gives 101.
        return shown.width * shown.height + 1;
    }
    int count = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        count += shown.pixels[i] != expected.pixels[i] ? 1 : 0;
    }
    return count;
}

// One server set-up: the name ends the test's name, the screen is width x height x depth, and the
// options are further arguments for the server.
struct Screen {
    const char* name;
    const char* screen;
    std::vector<std::string> options;
};

// Without it GoogleTest would describe the parameter in its output by the raw bytes of the struct.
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
    // A connection of the test's own. Window ids are valid across the whole server, so it can ask
    // about the window that client_ found.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const VisualModel model(display, client_->Window());
    XCloseDisplay(display);

    const Image expected = model.Of(ExpectedPaintArea(Layout().clientWidth, Layout().clientHeight));
    // Guards against a hollow match: if the model turned the picture into one or two values, an
    // almost blank window could pass. unique drops only neighbouring duplicates, hence the sort;
    // at least four distinct values must remain.
    std::vector<std::uint32_t> values = expected.pixels;
    std::sort(values.begin(), values.end());
    EXPECT_GT(std::unique(values.begin(), values.end()) - values.begin(), 3)
        << "the picture keeps shades on this visual";
    const Rect area = ShownPaintArea(Layout().clientWidth, Layout().clientHeight);
    const Capture shown = client_->WaitFor(
        area, [&](const Capture& c) { return Mismatches(c, expected) == 0; }, kWindowTimeout);
    EXPECT_EQ(Mismatches(shown, expected), 0);
    // A single pixel near the client area's corner, read at (0, 0) because a capture counts from
    // its own top left.
    const Capture corner = client_->Grab({2, 2, 3, 3});
    EXPECT_EQ(corner.At(0, 0), model.Of(kBackground)) << "the background";
}

// The number after -cc is X's visual class for the default visual, 4 for TrueColor and 5 for
// DirectColor. This is how a screen of depth 8 is tested both through a colormap and through
// masks.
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
