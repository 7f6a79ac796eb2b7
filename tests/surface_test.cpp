// SPDX-License-Identifier: MIT
// The form's retained surface: it keeps pixels only where the controls are, whatever the
// window's size, keeps them as the controls and the window change (a window made smaller and
// larger again shows what it showed), and names the rest, which shows the background.
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/paint_box.h"
#include "toolkit/surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace toolkit;

constexpr Pixel kRed = 0xFF0000;

class SurfaceTest : public ::testing::Test {
protected:
    SurfaceTest()
    {
        form_->SetClientWidth(864);
        form_->SetClientHeight(687);
        Place(box_, {16, 8, 832, 640});
        Place(other_, {320, 648, 504, 669});
    }

    static void Place(TPaintBox* box, const Rect& rect)
    {
        box->SetLeft(rect.left);
        box->SetTop(rect.top);
        box->SetWidth(rect.Width());
        box->SetHeight(rect.Height());
    }

    [[nodiscard]] Surface& Client() const { return form_->ClientSurface(); }

    TApplication app_{std::make_unique<MemoryWidgetSet>()};
    TForm* form_ = new TForm(&app_);    // NOLINT: app_ owns it
    TPaintBox* box_ = MakeBox(form_);   // NOLINT: the form owns it
    TPaintBox* other_ = MakeBox(form_); // NOLINT: the form owns it

private:
    static TPaintBox* MakeBox(TForm* form)
    {
        auto* box = new TPaintBox(form); // NOLINT: the form owns it
        box->SetParent(form);
        return box;
    }
};

// The controls span (16, 8) to (832, 669): that is all it holds, however small or large the
// client area.
TEST_F(SurfaceTest, HoldsTheControlsAreaWhateverTheWindowSize)
{
    const Rect held{16, 8, 832, 669};
    const int sizes[][2] = {{864, 687}, {16384, 16384}, {32767, 32767},
                            {400, 300}, {10, 5},        {0, 0}};
    for (const auto& size : sizes) {
        form_->ClientResized(size[0], size[1]);
        EXPECT_EQ(Client().KeptPixels().size(),
                  static_cast<std::size_t>(held.Width()) * static_cast<std::size_t>(held.Height()))
            << size[0] << " x " << size[1];
        EXPECT_EQ(Client().KeptArea(), held) << size[0] << " x " << size[1];
        EXPECT_EQ(Client().Width(), size[0]);
        EXPECT_EQ(Client().Height(), size[1]);
    }
}

// Past Surface::kKeptReach a control keeps pixels only while the client area reaches it, so that
// memory stays bounded by the larger of the two; nothing left of or above the client's origin.
TEST_F(SurfaceTest, FarControlsKeepPixelsWhileTheClientReachesThem)
{
    constexpr int kFar = Surface::kKeptReach + 800;
    Place(box_, {-10, -10, 10, 10});
    Place(other_, {kFar, 0, kFar + 10, 10});
    form_->ClientResized(kFar + 5, 20);
    EXPECT_EQ(Client().KeptArea(), (Rect{0, 0, kFar + 5, 10}));
    Client().Fill(Client().Bounds(), kRed);
    EXPECT_EQ(Client().At(kFar + 4, 9), kRed);
    form_->ClientResized(864, 687);
    EXPECT_EQ(Client().KeptArea(), (Rect{0, 0, Surface::kKeptReach, 10}));
    form_->ClientResized(kFar + 10, 20);
    EXPECT_EQ(Client().At(0, 0), kRed);
    EXPECT_EQ(Client().At(kFar + 4, 9), Client().Background()) << "let go when out of reach";
}

// A window made smaller and larger again shows what it showed; a drawing while it is small
// changes only what it then shows, and the rest comes back as it was kept.
TEST_F(SurfaceTest, SmallerWindowKeepsThePictureForWhenItGrowsBack)
{
    const Rect kept = Client().KeptArea();
    const SurfaceRows rows = Client().WriteRows(kept);
    for (int y = kept.top; y < kept.bottom; ++y) {
        const std::span<Pixel> row = rows.Row(y);
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<Pixel>(y) << 12U | static_cast<Pixel>(i);
        }
    }
    const auto picture = [&](int x, int y) {
        return static_cast<Pixel>(y) << 12U | static_cast<Pixel>(x - kept.left);
    };
    form_->ClientResized(400, 300);
    form_->ClientResized(864, 687);
    EXPECT_EQ(Client().TakeDirty(), Client().Bounds()) << "all of it to be shown again";
    for (int y = kept.top; y < kept.bottom; ++y) {
        for (int x = kept.left; x < kept.right; ++x) {
            ASSERT_EQ(Client().At(x, y), picture(x, y)) << x << ", " << y;
        }
    }

    form_->ClientResized(400, 300);
    static_cast<void>(Client().TakeDirty());
    Client().Fill({0, 0, 864, 687}, kRed);
    EXPECT_EQ(Client().TakeDirty(), (Rect{16, 8, 400, 300})) << "writes only what it shows";
    form_->ClientResized(864, 687);
    for (int y = kept.top; y < kept.bottom; ++y) {
        for (int x = kept.left; x < kept.right; ++x) {
            ASSERT_EQ(Client().At(x, y), x < 400 && y < 300 ? kRed : picture(x, y))
                << x << ", " << y;
        }
    }
}

// Drawn pixels stay where they remain inside the controls' area; where they leave it, and
// everywhere outside it, the background shows and nothing can be written.
TEST_F(SurfaceTest, KeepsWhatStaysInsideTheControlsArea)
{
    const Pixel background = Client().Background();
    static_cast<void>(Client().TakeDirty());
    Client().Fill(Client().Bounds(), kRed);
    EXPECT_EQ(Client().TakeDirty(), Client().KeptArea()) << "writes land only in the kept area";
    EXPECT_EQ(Client().At(16, 8), kRed);
    EXPECT_EQ(Client().At(15, 8), background);
    EXPECT_EQ(Client().At(850, 680), background);
    EXPECT_EQ(Client().At(-1, -1), background);
    EXPECT_EQ(Client().At(40000, 40000), background);

    // The paint box moves right: its old left columns leave the controls' area.
    Place(box_, {116, 8, 932, 640});
    EXPECT_EQ(Client().KeptArea(), (Rect{116, 8, 932, 669})) << "past the client area too";
    EXPECT_EQ(Client().At(100, 100), background);
    EXPECT_EQ(Client().At(116, 100), kRed);
    EXPECT_EQ(Client().At(831, 100), kRed);
    EXPECT_EQ(Client().At(832, 100), background) << "new area shows the background";
    EXPECT_EQ(Client().TakeDirty(), (Rect{16, 8, 832, 669})) << "what left must be shown again";

    // A huge window, a small one and back: every kept pixel is as it was.
    form_->ClientResized(32767, 32767);
    form_->ClientResized(500, 400);
    form_->ClientResized(864, 687);
    EXPECT_EQ(Client().At(499, 399), kRed);
    EXPECT_EQ(Client().At(500, 399), kRed);
    EXPECT_EQ(Client().At(831, 668), kRed);
    EXPECT_EQ(Client().At(832, 668), background);
}

// For every area, the parts outside the kept area and the part inside it cover the area's part of
// the client area exactly once.
TEST_F(SurfaceTest, OutsideTheExtentIsTheRestOfTheArea)
{
    form_->ClientResized(60, 50);
    Place(box_, {10, 20, 30, 35});
    Place(other_, {});
    const Rect kept = Client().KeptArea();
    ASSERT_EQ(kept, (Rect{10, 20, 30, 35}));
    const Rect areas[] = {{0, 0, 60, 50},   {-5, -5, 100, 100}, {12, 22, 20, 30}, {0, 0, 10, 50},
                          {25, 30, 60, 50}, {40, 0, 60, 50},    {15, 0, 20, 50},  {0, 25, 60, 27},
                          {5, 5, 5, 40},    {70, 70, 80, 80}};
    for (const Rect& area : areas) {
        std::vector<int> covered(60 * 50, 0);
        const auto cover = [&](const Rect& rect) {
            for (int y = rect.top; y < rect.bottom; ++y) {
                for (int x = rect.left; x < rect.right; ++x) {
                    ++covered[static_cast<std::size_t>(y * 60 + x)];
                }
            }
        };
        for (const Rect& outside : Client().OutsideKeptArea(area)) {
            EXPECT_TRUE(outside.Intersect(kept).IsEmpty() || outside.IsEmpty());
            cover(outside);
        }
        cover(area.Intersect(kept));
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 60; ++x) {
                ASSERT_EQ(covered[static_cast<std::size_t>(y * 60 + x)],
                          area.Contains(x, y) ? 1 : 0)
                    << "area " << area.left << ", " << area.top << ", " << area.right << ", "
                    << area.bottom << " at " << x << ", " << y;
            }
        }
    }
}

// Rows written directly: the rectangle within the kept area, its rows where At() reads them, the
// whole of it marked changed once; wide fills land as narrow ones do.
TEST_F(SurfaceTest, RowsAndFillsWithinTheExtent)
{
    static_cast<void>(Client().TakeDirty());
    const SurfaceRows rows = Client().WriteRows({0, 600, 100, 700});
    EXPECT_EQ(rows.Area(), (Rect{16, 600, 100, 669}));
    EXPECT_EQ(Client().TakeDirty(), rows.Area());
    for (int y = rows.Area().top; y < rows.Area().bottom; ++y) {
        const std::span<Pixel> row = rows.Row(y);
        ASSERT_EQ(row.size(), 84U);
        row.front() = kRed + static_cast<Pixel>(y);
        row.back() = kRed + static_cast<Pixel>(y);
    }
    for (int y = 600; y < 669; ++y) {
        EXPECT_EQ(Client().At(16, y), kRed + static_cast<Pixel>(y));
        EXPECT_EQ(Client().At(99, y), kRed + static_cast<Pixel>(y));
        EXPECT_EQ(Client().At(100, y), Client().Background());
    }
    EXPECT_TRUE(Client().WriteRows({0, 0, 10, 700}).Area().IsEmpty()) << "left of the kept area";

    // A fill as wide as the kept area, and one inside it, against pixel by pixel.
    for (const Rect& rect : {Rect{0, 20, 900, 25}, Rect{30, 40, 35, 44}}) {
        Client().Fill(rect, kRed);
        for (int y = rect.top - 1; y <= rect.bottom; ++y) {
            for (int x = 10; x < 840; ++x) {
                const bool inside = rect.Contains(x, y) && Client().KeptArea().Contains(x, y);
                ASSERT_EQ(Client().At(x, y) == kRed, inside) << x << ", " << y;
            }
        }
    }
}

} // namespace
