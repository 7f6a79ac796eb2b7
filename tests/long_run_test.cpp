// SPDX-License-Identifier: MIT
// A thousand clicks on the in-memory window, its client area resized at random between them:
// every picture is the one defined for its size.
#include "main_window_fixture.h"

#include <random>
#include <utility>

namespace {

using toolkit::Rect;

constexpr int kClicks = 1000;
// Every picture is checked at sampled pixels; every so many, at each pixel shown.
constexpr int kWholeEvery = 50;
constexpr int kSamples = 400;
constexpr int kMaxWidth = 2000;
constexpr int kMaxHeight = 1500;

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

    // Counts the pixels that differ from the expected picture, at the points given by next().
    template <class Next>
    int Differences(int clientWidth, int clientHeight, int count, Next next) const
    {
        int differences = 0;
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = next(i);
            differences +=
                toolkit::ToPixel(PaintPixel(x, y)) != ExpectedPixel(x, y, clientWidth, clientHeight)
                    ? 1
                    : 0;
        }
        return differences;
    }

    [[nodiscard]] int WholeDifferences(int clientWidth, int clientHeight) const
    {
        return ::Differences(PaintAreaShown(), ExpectedPaintArea(clientWidth, clientHeight));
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

TEST_F(LongRunTest, ThousandClicksAtRandomSizesDrawExactPictures)
{
    Start();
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
}

} // namespace
