// SPDX-License-Identifier: MIT
#include "window_visual.h"

#include <bit>
#include <cstddef>
#include <limits>
#include <utility>

namespace toolkit {

namespace {

// What the palette remembers before it starts afresh: the picture has a few hundred colours.
constexpr std::size_t kNearestCacheSize = 1U << 16U;

unsigned Channel8(Pixel pixel, unsigned shift)
{
    return pixel >> shift & 0xFFU;
}

} // namespace

// The channels are worked out from the masks before the body runs, as StoreRamps needs them. A
// DirectColor visual then converts pixels by the same arithmetic as TrueColor; the remaining
// classes have their colormap read once, here, so later changes to its cells go unnoticed.
WindowVisual::WindowVisual(Display* display, const XVisualInfo& info, Colormap colormap,
                           bool ownsColormap)
    : display_(display), info_(info), colormap_(colormap), ownsColormap_(ownsColormap),
      native_(info.c_class == TrueColor && (info.depth == 24 || info.depth == 32) &&
              info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF),
      palette_(info.c_class != TrueColor && info.c_class != DirectColor),
      red_(ChannelOf(info.red_mask)), green_(ChannelOf(info.green_mask)),
      blue_(ChannelOf(info.blue_mask))
{
    if (info.c_class == DirectColor) {
        StoreRamps();
    }
    if (!palette_) {
        return;
    }
    const int count = info.colormap_size;
    std::vector<XColor> colors(static_cast<std::size_t>(count > 0 ? count : 0));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // XQueryColors reads the pixel field to know which cell to look up, then fills in the
        // colour.
        colors[i].pixel = i;
    }
    XQueryColors(display_, colormap_, colors.data(), static_cast<int>(colors.size()));
    entries_.reserve(colors.size());
    for (const XColor& color : colors) {
        // X gives 16 bits a channel; the high byte is kept, so 0xFFFF becomes 0xFF.
        entries_.push_back((Pixel{color.red} >> 8U) << 16U | (Pixel{color.green} >> 8U) << 8U |
                           Pixel{color.blue} >> 8U);
    }
}

WindowVisual::~WindowVisual()
{
    if (ownsColormap_) {
        XFreeColormap(display_, colormap_);
    }
}

WindowVisual::Channel WindowVisual::ChannelOf(unsigned long mask)
{
    // A zero mask has no lowest set bit to give a usable shift. The empty channel, with max 0,
    // makes Scaled return 0.
    if (mask == 0) {
        return {};
    }
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const auto bits = static_cast<unsigned>(std::popcount(mask));
    // Mask 0xF800 gives shift 11 and 5 bits, so max is 31. A shift by 32 or more would be
    // undefined for a 32-bit unsigned, hence the separate case.
    return {shift, bits >= 32 ? std::numeric_limits<unsigned>::max() : (1U << bits) - 1};
}

// value * max / 255, rounded to nearest.
unsigned long WindowVisual::Scaled(unsigned value, const Channel& channel)
{
    // Adding 127, half the divisor, does the rounding: 128 with max 31 gives (3968 + 127) / 255 =
    // 16. The wide type holds the product even when max fills 32 bits.
    const unsigned long long scaled =
        (static_cast<unsigned long long>(value) * channel.max + 127) / 255;
    return static_cast<unsigned long>(scaled) << channel.shift;
}

unsigned long WindowVisual::PixelOf(Pixel pixel) const
{
    if (native_) {
        return pixel;
    }
    if (palette_) {
        return NearestEntry(pixel);
    }
    return Scaled(Channel8(pixel, 16), red_) | Scaled(Channel8(pixel, 8), green_) |
           Scaled(Channel8(pixel, 0), blue_);
}

// The entry at the least squared distance; of equally near ones, the first.
unsigned long WindowVisual::NearestEntry(Pixel pixel) const
{
    // Remembered answers stay valid because entries_ does not change after construction; they
    // spare a search of the whole palette for each repeated colour.
    if (const auto found = nearest_.find(pixel); found != nearest_.end()) {
        return found->second;
    }
    unsigned long best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        long distance = 0;
        for (const unsigned shift : {16U, 8U, 0U}) {
            const long difference = static_cast<long>(Channel8(pixel, shift)) -
                                    static_cast<long>(Channel8(entries_[i], shift));
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Emptied before the insertion, so the map holds at most kNearestCacheSize colours.
    if (nearest_.size() >= kNearestCacheSize) {
        nearest_.clear();
    }
    nearest_.emplace(pixel, best);
    return best;
}

// XStoreColors needs cells that this client may write, so a DirectColor colormap must come with
// its cells allocated read/write.
void WindowVisual::StoreRamps()
{
    const int count = info_.colormap_size;
    std::vector<XColor> ramp;
    ramp.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    const auto level = [](unsigned i, const Channel& channel) {
        // A channel may have fewer values than the colormap has cells; past its max the last value
        // is repeated, which keeps the index inside the channel's mask.
        const unsigned value = i < channel.max ? i : channel.max;
        // Spreads 0 to max over X's 16-bit range: with max 31, value 16 gives 16 * 65535 / 31 =
        // 33824, and 31 gives 65535.
        const auto full = static_cast<unsigned short>(
            channel.max == 0 ? 0 : static_cast<unsigned long long>(value) * 0xFFFFU / channel.max);
        return std::pair{static_cast<unsigned long>(value) << channel.shift, full};
    };
    for (unsigned i = 0; i < static_cast<unsigned>(count); ++i) {
        const auto [red, redLevel] = level(i, red_);
        const auto [green, greenLevel] = level(i, green_);
        const auto [blue, blueLevel] = level(i, blue_);
        XColor color{};
        // DirectColor looks up each channel by its own bits of the pixel, so one pixel carrying
        // all three indices sets a cell in each ramp.
        color.pixel = red | green | blue;
        color.red = redLevel;
        color.green = greenLevel;
        color.blue = blueLevel;
        color.flags = DoRed | DoGreen | DoBlue;
        ramp.push_back(color);
    }
    XStoreColors(display_, colormap_, ramp.data(), static_cast<int>(ramp.size()));
}

} // namespace toolkit
