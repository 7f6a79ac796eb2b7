// A thousand clicks on the in-memory window, its client area resized at random between them:
// every picture is the one defined for its size, and memory stays where it was.
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "main_window_fixture.h"

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

using toolkit::Rect;
using toolkit::TColor;

constexpr int kClicks = 1000;
// Every picture is checked at sampled pixels; every so many, at each pixel shown.
constexpr int kWholeEvery = 50;
constexpr int kSamples = 400;
constexpr int kMaxWidth = 2000;
constexpr int kMaxHeight = 1500;
constexpr int kClientWidth = 864;
constexpr int kClientHeight = 687;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Heap bytes in use. Unlike the resident size, it does not move with what the allocator keeps
// back for later; glibc's count does include its per-thread caches of freed blocks.
std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The colour of paint-area pixel (x, y) after a click at this client size, straight from the
// picture's definition: the grid centred at half the client size, black where nothing escaped.
TColor Reference(int x, int y, int clientWidth, int clientHeight)
{
    const int halfWidth = clientWidth / 2;
    const int halfHeight = clientHeight / 2;
    if (x > 2 * halfWidth || y > 2 * halfHeight) {
        return toolkit::clBlack;
    }
    const fractal::ExtendedPrecision precision;
    const int k =
        fractal::EscapeCountAt(fractal::PlaneX(x - halfWidth), fractal::PlaneY(y - halfHeight));
    return k < fractal::kStepCap ? toolkit::RGBToColor(fractal::ShadeOf(k)->red, 0, 0)
                                 : toolkit::clBlack;
}

class LongRunTest : public MainWindowTest {
protected:
    // The paint-area pixels that the client area shows, in paint-area coordinates.
    [[nodiscard]] Rect Shown(int clientWidth, int clientHeight) const
    {
        const Rect area = form_->PaintBox1->BoundsRect();
        return area.Intersect({0, 0, clientWidth, clientHeight}).Offset(-area.left, -area.top);
    }

    void ClickAt(int clientWidth, int clientHeight)
    {
        Peer().Resize(clientWidth, clientHeight);
        form_->Button1->Click();
    }

    // Counts the pixels that differ from the reference, at the points given by next().
    template <class Next>
    int Differences(int clientWidth, int clientHeight, int count, Next next) const
    {
        int differences = 0;
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = next(i);
            differences += PaintPixel(x, y) != Reference(x, y, clientWidth, clientHeight) ? 1 : 0;
        }
        return differences;
    }

    [[nodiscard]] int WholeDifferences(int clientWidth, int clientHeight) const
    {
        const Rect shown = Shown(clientWidth, clientHeight);
        return Differences(clientWidth, clientHeight, shown.Width() * shown.Height(), [&](int i) {
            return std::pair{shown.left + i % shown.Width(), shown.top + i / shown.Width()};
        });
    }

    // Random pixels, and the corners where an off-by-one in the grid or the clip shows first.
    int SampledDifferences(int clientWidth, int clientHeight, std::mt19937& random) const
    {
        const Rect shown = Shown(clientWidth, clientHeight);
        if (shown.IsEmpty()) {
            return 0;
        }
        std::uniform_int_distribution<int> column(shown.left, shown.right - 1);
        std::uniform_int_distribution<int> row(shown.top, shown.bottom - 1);
        const std::pair<int, int> corners[] = {{shown.left, shown.top},
                                               {shown.right - 1, shown.top},
                                               {shown.left, shown.bottom - 1},
                                               {shown.right - 1, shown.bottom - 1}};
        return Differences(clientWidth, clientHeight, kSamples + 4, [&](int i) {
            return i < 4 ? corners[i] : std::pair{column(random), row(random)};
        });
    }
};

TEST_F(LongRunTest, ThousandClicksAtRandomSizesDrawExactPicturesInSteadyMemory)
{
    Start();
    // Memory is compared at the stored size, where the surface is the same before and after.
    ClickAt(kClientWidth, kClientHeight);
    const long residentBefore = ResidentKiB();
    const std::size_t heapBefore = HeapInUse();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> width(1, kMaxWidth);
    std::uniform_int_distribution<int> height(1, kMaxHeight);
    int wrongPictures = 0;
    for (int click = 1; click <= kClicks; ++click) {
        const int w = width(random);
        const int h = height(random);
        ClickAt(w, h);
        const int differences =
            click % kWholeEvery == 0 ? WholeDifferences(w, h) : SampledDifferences(w, h, random);
        if (differences != 0) {
            ++wrongPictures;
            ADD_FAILURE() << "click " << click << " at " << w << " x " << h << ": " << differences
                          << " pixels differ";
        }
        ASSERT_LT(wrongPictures, 5) << "stopping after several wrong pictures";
    }
    ClickAt(kClientWidth, kClientHeight);
    const std::size_t heapAfter = HeapInUse();
    std::cout << "VmRSS before the clicks: " << residentBefore << " KiB, after " << kClicks << ": "
              << ResidentKiB() << " KiB; heap in use before: " << heapBefore
              << " bytes, after: " << heapAfter << " bytes\n";
    // Generous for the caches: a leak of a few bytes a click would pass, not one of a row buffer.
    EXPECT_LE(heapAfter, heapBefore + 256 * 1024) << "memory grew over the clicks";
}

} // namespace
