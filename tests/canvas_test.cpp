// SPDX-License-Identifier: MIT
// Drawing on a paint box: the canvas's size, the rectangle's pen and brush, clipping, and rows
// written many at once.
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/paint_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace toolkit;

constexpr TColor kRed = RGBToColor(255, 0, 0);
constexpr TColor kBlue = RGBToColor(0, 0, 255);

// A 40 x 30 form with a 10 x 8 paint box at (5, 4): the fixture's, and twins that draw the same
// pixels another way to compare with.
struct BoxOnForm {
    BoxOnForm()
    {
        form->SetClientWidth(40);
        form->SetClientHeight(30);
        box->SetParent(form);
        box->SetLeft(5);
        box->SetTop(4);
        box->SetWidth(10);
        box->SetHeight(8);
    }

    TApplication app{std::make_unique<MemoryWidgetSet>()};
    TForm* form = new TForm(&app);        // NOLINT: app owns it
    TPaintBox* box = new TPaintBox(form); // NOLINT: the form owns it
};

class CanvasTest : public ::testing::Test {
protected:
    // The client pixel at (x, y) as a TColor.
    [[nodiscard]] TColor At(int x, int y) const { return ToColor(form_->ClientSurface().At(x, y)); }

    BoxOnForm main_;
    TForm* form_ = main_.form;
    TPaintBox* box_ = main_.box;
    TCanvas& canvas_ = *box_->Canvas();
};

// Before any drawing too: a handler may read it first.
TEST_F(CanvasTest, SizeIsTheWindowsClientSize)
{
    EXPECT_EQ(canvas_.Width(), 40);
    EXPECT_EQ(canvas_.Height(), 30);
    form_->ClientResized(50, 60);
    EXPECT_EQ(canvas_.Width(), 50);
    EXPECT_EQ(canvas_.Height(), 60);
    box_->SetParent(nullptr);
    EXPECT_EQ(canvas_.Width(), 0) << "on no window";
    EXPECT_TRUE(canvas_.ClipRect().IsEmpty());
    canvas_.Rectangle(0, 0, 10, 8);
}

// A paint box moved to another window after drawing draws there, and its size is that window's;
// the window it left may be gone.
TEST_F(CanvasTest, DrawsOnTheWindowItIsOnNow)
{
    auto* first = new TForm(&main_.app); // NOLINT: the application owns it
    first->SetClientWidth(20);
    first->SetClientHeight(10);
    box_->SetParent(first);
    canvas_.SetPixel(0, 0, kRed);
    EXPECT_EQ(ToColor(first->ClientSurface().At(5, 4)), kRed);
    EXPECT_EQ(canvas_.Width(), 20);

    box_->SetParent(form_);
    delete first; // NOLINT(cppcoreguidelines-owning-memory)
    EXPECT_EQ(canvas_.Width(), 40);
    EXPECT_EQ(canvas_.Height(), 30);
    canvas_.Brush.Color = kBlue;
    canvas_.Pen.Color = kBlue;
    canvas_.Rectangle(0, 0, 10, 8);
    canvas_.SetPixel(9, 7, kRed);
    EXPECT_EQ(At(5, 4), kBlue);
    EXPECT_EQ(At(14, 11), kRed);
    EXPECT_EQ(At(15, 12), ToColor(form_->ClientSurface().Background()));
}

TEST_F(CanvasTest, RectangleHasThePensOutlineAndTheBrushsInside)
{
    canvas_.Pen.Color = kRed;
    canvas_.Brush.Color = kBlue;
    canvas_.Rectangle(1, 1, 5, 4); // columns 1-4, rows 1-3
    const TColor background = ToColor(form_->ClientSurface().Background());
    const int x = 5; // the paint box's origin on the client area
    const int y = 4;
    EXPECT_EQ(At(x + 1, y + 1), kRed);
    EXPECT_EQ(At(x + 4, y + 3), kRed);
    EXPECT_EQ(At(x + 2, y + 2), kBlue);
    EXPECT_EQ(At(x + 3, y + 2), kBlue);
    EXPECT_EQ(At(x + 5, y + 2), background) << "right edge is exclusive";
    EXPECT_EQ(At(x + 2, y + 4), background) << "bottom edge is exclusive";
}

TEST_F(CanvasTest, DrawingIsClippedToThePaintBox)
{
    canvas_.Brush.Color = kBlue;
    canvas_.Rectangle(-100, -100, 100, 100);
    canvas_.SetPixel(10, 0, kRed);
    canvas_.SetPixel(-1, 0, kRed);
    canvas_.SetPixel(2'000'000'000, -2'000'000'000, kRed);
    canvas_.SetPixel(9, 7, kRed);
    const Rect box = box_->BoundsRect();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The rectangle's outline lies outside the box, so only its inside shows.
            const TColor expected = !box.Contains(x, y)        ? ToColor(0xF0F0F0)
                                    : x == 5 + 9 && y == 4 + 7 ? kRed
                                                               : kBlue;
            ASSERT_EQ(At(x, y), expected) << x << ", " << y;
        }
    }
}

// What the drawn controls paint with: FillRect in the brush's colour, Blend for antialiased text,
// both clipped to the paint box as the rest.
TEST_F(CanvasTest, FillRectAndBlendAreClippedToThePaintBox)
{
    canvas_.Brush.Color = kRed;
    canvas_.FillRect({-100, -100, 100, 100});
    canvas_.Brush.Color = kBlue;
    canvas_.FillRect({6, 5, 2, 3}); // inverted: nothing
    canvas_.FillRect({1, 1, 3, 2}); // columns 1-2, row 1
    canvas_.Blend(0, 0, kBlue, 255);
    canvas_.Blend(1, 0, kBlue, 0);
    canvas_.Blend(2, 0, kBlue, 128);
    canvas_.Blend(-1, 0, kBlue, 255);
    canvas_.Blend(10, 0, kBlue, 255);
    const Rect box = box_->BoundsRect();
    const TColor half = RGBToColor(127, 0, 128);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int inX = x - box.left;
            const int inY = y - box.top;
            TColor expected = kRed;
            if (!box.Contains(x, y)) {
                expected = ToColor(0xF0F0F0);
            } else if ((inY == 1 && (inX == 1 || inX == 2)) || (inY == 0 && inX == 0)) {
                expected = kBlue;
            } else if (inY == 0 && inX == 2) {
                expected = half;
            }
            ASSERT_EQ(At(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(CanvasTest, SurfaceKeepsItsPixelsWhenResized)
{
    canvas_.SetPixel(0, 0, kRed);
    form_->ClientResized(8, 6);
    form_->ClientResized(40, 30);
    EXPECT_EQ(At(5, 4), kRed);
    EXPECT_EQ(At(20, 20), ToColor(form_->ClientSurface().Background()));
}

} // namespace

namespace {

TEST_F(CanvasTest, ClipRectIsThePartOfTheBoxOnTheSurface)
{
    EXPECT_EQ(canvas_.ClipRect(), (Rect{0, 0, 10, 8})) << "before any drawing";
    struct Case {
        Rect box;
        Rect clip;
    };
    const Case cases[] = {
        {{5, 4, 15, 12}, {0, 0, 10, 8}},
        {{35, 25, 45, 33}, {0, 0, 5, 5}},
        {{-3, -2, 7, 6}, {3, 2, 10, 8}},
        {{50, 0, 60, 8}, {0, 0, 0, 8}},
    };
    for (const Case& c : cases) {
        box_->SetLeft(c.box.left);
        box_->SetTop(c.box.top);
        box_->SetWidth(c.box.Width());
        box_->SetHeight(c.box.Height());
        const Rect clip = canvas_.ClipRect();
        EXPECT_EQ(clip.IsEmpty(), c.clip.IsEmpty());
        if (!c.clip.IsEmpty()) {
            EXPECT_EQ(clip, c.clip) << c.box.left << ", " << c.box.top;
        }
    }
}

// A row written at once lands exactly as pixel by pixel writes of its colours would, clNone
// skipped, and marks the same part of the surface changed.
TEST_F(CanvasTest, SetPixelsWritesAsSetPixelDoes)
{
    const BoxOnForm twin;
    TForm* form = twin.form;
    TCanvas& pixelwise = *twin.box->Canvas();

    const std::vector<TColor> colors{kRed,   kRed,   clNone, kBlue, kBlue, kBlue,
                                     clNone, clNone, kRed,   kBlue, kBlue, kRed};
    static_cast<void>(form_->ClientSurface().TakeDirty());
    static_cast<void>(form->ClientSurface().TakeDirty());
    const Point starts[] = {{0, 0},
                            {-4, 3},
                            {3, 7},
                            {9, 1},
                            {-12, 2},
                            {10, 2},
                            {2, 8},
                            {1, -1},
                            {-2'000'000'000, 5},
                            {2'000'000'000, 5}};
    for (const Point start : starts) {
        canvas_.SetPixels(start.x, start.y, colors);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            if (colors[i] != clNone) {
                pixelwise.SetPixel(start.x + static_cast<int>(i), start.y, colors[i]);
            }
        }
        EXPECT_EQ(form_->ClientSurface().TakeDirty(), form->ClientSurface().TakeDirty())
            << start.x << ", " << start.y;
    }
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(At(x, y), ToColor(form->ClientSurface().At(x, y))) << x << ", " << y;
        }
    }
    EXPECT_EQ(At(5, 4), kRed);
    EXPECT_EQ(At(7, 4), ToColor(form_->ClientSurface().Background())) << "clNone leaves it";
}

// Rows of an area land as SetPixel of each colour inside both the area and the clip would, from
// colours or from indices, and the area's part on the surface is marked changed when they are
// taken.
TEST_F(CanvasTest, RowsWriteAsSetPixelDoesWithinTheirArea)
{
    const std::array<TColor, 4> palette{kRed, clNone, kBlue, RGBToColor(0, 200, 0)};
    const IndexedColors indexed(palette);
    // Indices 1 (clNone) and 7 (past the colours) leave their pixels.
    const std::vector<std::uint8_t> indices{0, 0, 1, 2, 3, 3, 7, 2, 0, 1, 3, 2};
    std::vector<TColor> colors;
    for (const std::uint8_t index : indices) {
        colors.push_back(index < palette.size() ? palette[index] : clNone);
    }
    struct Case {
        Rect area;
        Rect dirty; // in client coordinates
    };
    const Case cases[] = {{{0, 0, 10, 8}, {5, 4, 15, 12}},
                          {{-3, 2, 7, 7}, {5, 6, 12, 11}},
                          {{6, -5, 30, 3}, {11, 4, 15, 7}},
                          {{10, 0, 12, 8}, {}},
                          {{2, 9, 5, 20}, {}}};
    const Point starts[] = {{0, 0},
                            {-4, 3},
                            {3, 7},
                            {9, 1},
                            {-12, 2},
                            {2, 8},
                            {1, -1},
                            {-2'000'000'000, 5},
                            {2'000'000'000, 5}};
    for (const bool byIndex : {false, true}) {
        for (const Case& c : cases) {
            const BoxOnForm twin;
            TForm* form = twin.form;
            TPaintBox* box = twin.box;
            box->Canvas()->Rectangle(0, 0, 0, 0); // obtains the surface
            static_cast<void>(form->ClientSurface().TakeDirty());
            canvas_.Rectangle(0, 0, 0, 0);
            static_cast<void>(form_->ClientSurface().TakeDirty());

            const CanvasRows rows = canvas_.Rows(c.area);
            EXPECT_EQ(form_->ClientSurface().TakeDirty(), c.dirty) << c.area.left;
            for (const Point start : starts) {
                if (byIndex) {
                    rows.SetPixels(start.x, start.y, indices, indexed);
                } else {
                    rows.SetPixels(start.x, start.y, colors);
                }
                for (std::size_t i = 0; i < colors.size(); ++i) {
                    const int x = start.x + static_cast<int>(i);
                    if (colors[i] != clNone && c.area.Contains(x, start.y)) {
                        box->Canvas()->SetPixel(x, start.y, colors[i]);
                    }
                }
            }
            EXPECT_TRUE(form_->ClientSurface().TakeDirty().IsEmpty()) << "marked once, up front";
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    ASSERT_EQ(At(x, y), ToColor(form->ClientSurface().At(x, y)))
                        << x << ", " << y << (byIndex ? " by index" : " by colour") << ", area "
                        << c.area.left << ", " << c.area.top;
                }
            }
            // The next case starts from the background again.
            form_->ClientSurface().Fill(form_->ClientSurface().Bounds(),
                                        form_->ClientSurface().Background());
        }
    }
}

// Rows by index give each pixel its colour, or leave it, as the table says, for tables that the
// byte shuffles take (up to 32 colours) and tables they do not, at every alignment of a row and
// its ends, over pixels that all differ.
TEST_F(CanvasTest, RowsByIndexLookUpEveryIndexAsTheTableSays)
{
    form_->SetClientWidth(140);
    box_->SetWidth(110);
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    // Indices within the table only, mostly within it, or past it (where there is a past).
    enum class Indices { Within, Mixed, Past };
    const auto index = [&next](Indices kind, std::size_t size) {
        const std::uint8_t any = next();
        if (kind == Indices::Past && size < 256) {
            return static_cast<std::uint8_t>(size + any % (256 - size));
        }
        if (kind == Indices::Mixed && any % 8 == 0) {
            return any;
        }
        return static_cast<std::uint8_t>(any % size);
    };
    const std::size_t sizes[] = {1, 16, 31, 32, 33, 256};
    const std::size_t widths[] = {1, 31, 32, 33, 47, 64, 65, 97, 130};
    for (const std::size_t size : sizes) {
        for (const bool keeps : {false, true}) {
            std::vector<TColor> table;
            for (std::size_t i = 0; i < size; ++i) {
                table.push_back(keeps && i % 5 == 3 ? clNone : RGBToColor(next(), next(), next()));
            }
            const IndexedColors colors(table);
            for (const Indices kind : {Indices::Within, Indices::Mixed, Indices::Past}) {
                for (const std::size_t width : widths) {
                    for (const int x : {0, 3, -5, 40}) {
                        std::vector<std::uint8_t> indices(width);
                        for (std::uint8_t& i : indices) {
                            i = index(kind, size);
                        }
                        std::vector<TColor> before(110);
                        for (TColor& color : before) {
                            color = RGBToColor(next(), next(), next());
                        }
                        const int y = static_cast<int>(width % 8);
                        canvas_.SetPixels(0, y, before);
                        canvas_.Rows({0, 0, 110, 8}).SetPixels(x, y, indices, colors);
                        for (int column = 0; column < 110; ++column) {
                            const auto i = static_cast<std::size_t>(column - x);
                            const Pixel pixel = column >= x && i < width ? colors[indices[i]]
                                                                         : IndexedColors::Keep();
                            ASSERT_EQ(At(5 + column, 4 + y),
                                      pixel == IndexedColors::Keep()
                                          ? before[static_cast<std::size_t>(column)]
                                          : ToColor(pixel))
                                << "column " << column << ", " << size << " colours"
                                << (keeps ? " with keeps" : "") << ", indices "
                                << static_cast<int>(kind) << ", width " << width << " from " << x;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(CanvasTest, IndexedColorsTakeAtMost256)
{
    const std::vector<TColor> most(256, kRed);
    const IndexedColors colors(most);
    EXPECT_EQ(colors[255], ToPixel(kRed));
    const std::vector<TColor> tooMany(257, kRed);
    EXPECT_THROW(IndexedColors{tooMany}, std::invalid_argument);
    const IndexedColors none(std::span<const TColor>{});
    EXPECT_EQ(none[0], IndexedColors::Keep());
}

// Each thread its own rows, all at once (the sanitizer build checks that they share nothing).
TEST_F(CanvasTest, RowsFromSeveralThreadsAtOnce)
{
    const CanvasRows rows = canvas_.Rows({0, 0, 10, 8});
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int y = 0; y < 8; ++y) {
        threads.emplace_back([&rows, y] {
            const std::vector<TColor> colors(10, RGBToColor(static_cast<std::uint8_t>(y), 0, 0));
            for (int repeat = 0; repeat < 100; ++repeat) {
                rows.SetPixels(0, y, colors);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(At(5 + x, 4 + y), RGBToColor(static_cast<std::uint8_t>(y), 0, 0));
        }
    }
}

TEST(CanvasRowsTest, WithoutASurfaceWritesNothing)
{
    TApplication app{std::make_unique<MemoryWidgetSet>()};
    auto* form = new TForm(&app);    // NOLINT: app owns it
    auto* box = new TPaintBox(form); // NOLINT: the form owns it, and it has no parent
    const CanvasRows rows = box->Canvas()->Rows({0, 0, 10, 10});
    const std::vector<TColor> colors(10, kRed);
    rows.SetPixels(0, 0, colors);
    const CanvasRows none;
    none.SetPixels(0, 0, colors);
}

} // namespace
