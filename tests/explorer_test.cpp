// SPDX-License-Identifier: MIT
// The explorer on the in-memory back end: sequences of wheel turns, drags, keys and menu picks,
// each ending in a picture compared pixel for pixel with the picture of the view that the rules
// give, worked out here in long double one operation at a time; save, copy and a slow drawing
// abandoned for a new one.
#include "explorer_model.h"
#include "main_window_fixture.h"
#include "png_reader.h"
#include "pngfile/text_chunks.h"
#include "pngfile/view_chunks.h"
#include "toolkit/drawn/drawn_controls.h"
#include "view_reference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using toolkit::DrawnControls;
namespace fs = std::filesystem;

#if BURNING_SHIP_HARDWARE_EXTENDED

// The client size the tests run at: odd both ways, so the grid centre is off the middle.
constexpr int kClientWidth = 301;
constexpr int kClientHeight = 201;
constexpr int kHalfWidth = kClientWidth / 2;
constexpr int kHalfHeight = kClientHeight / 2;

using explorer_model::Action;
using explorer_model::ModelView;
using explorer_model::Sequence;

constexpr explorer_model::GridCentre kCentre{kHalfWidth, kHalfHeight};

class ExplorerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        Start();
        Peer().Resize(kClientWidth, kClientHeight);
    }

    void Deliver(const std::function<void(DrawnControls&)>& event) { Peer().Deliver(event); }

    // The action as the window system delivers it, at the paint-area pixels it names.
    void Perform(const Action& action)
    {
        const int left = form_->PaintBox1->Left();
        const int top = form_->PaintBox1->Top();
        switch (action.kind) {
        case Action::Wheel:
            Deliver([&](DrawnControls& c) {
                c.MouseWheel({}, action.a * toolkit::kWheelDelta, left + action.b, top + action.c);
            });
            break;
        case Action::Drag:
            Deliver([&](DrawnControls& c) {
                c.MouseDown(toolkit::mbLeft, toolkit::ssLeft, left + action.a, top + action.b);
            });
            Deliver([&](DrawnControls& c) {
                c.MouseMove(toolkit::ssLeft, left + (action.a + action.c) / 2, top + action.d);
            });
            Deliver([&](DrawnControls& c) {
                c.MouseMove(toolkit::ssLeft, left + action.c, top + action.d);
            });
            Deliver([&](DrawnControls& c) {
                c.MouseUp(toolkit::mbLeft, {}, left + action.c, top + action.d);
            });
            break;
        case Action::Key:
            Deliver([&](DrawnControls& c) {
                c.KeyDown(static_cast<toolkit::TKey>(action.a), {});
                c.KeyUp(static_cast<toolkit::TKey>(action.a), {});
            });
            break;
        case Action::Char:
            Deliver([&](DrawnControls& c) { c.CharTyped(static_cast<char>(action.a)); });
            break;
        case Action::Menu:
            Peer().AnswerPopupMenus(MenuIndex(action.a));
            if (action.b == explorer_model::kByMenuKey) {
                Deliver([&](DrawnControls& c) {
                    c.KeyDown(toolkit::vkApps, {});
                    c.KeyUp(toolkit::vkApps, {});
                });
                break;
            }
            Deliver([&](DrawnControls& c) {
                c.MouseDown(toolkit::mbRight, toolkit::ssRight, left + 40, top + 40);
            });
            Deliver(
                [&](DrawnControls& c) { c.MouseUp(toolkit::mbRight, {}, left + 40, top + 40); });
            break;
        }
    }

    // The menu's entry for zoom in, zoom out, more, fewer, the button's view (past the line).
    static std::size_t MenuIndex(int item) { return static_cast<std::size_t>(item); }

    // Runs the queued calls until no drawing is in progress.
    void Settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (form_->Drawing().Drawing() && std::chrono::steady_clock::now() < end) {
            app_.ProcessAsyncCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app_.ProcessAsyncCalls();
        ASSERT_FALSE(form_->Drawing().Drawing());
    }

    void ExpectPicture(const ModelView& view)
    {
        const Image shown = PaintAreaShown();
        const Image expected =
            explorer_model::ExpectedPicture(view, shown.width, shown.height, kCentre);
        EXPECT_EQ(Differences(shown, expected), 0)
            << "scale " << static_cast<double>(view.scale) << " steps " << view.steps;
    }
};

class ExplorerSequenceTest : public ExplorerTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(ExplorerSequenceTest, EndsInThePictureOfTheViewTheRulesGive)
{
    for (const Action& action : GetParam().actions) {
        Perform(action);
    }
    const ModelView model = explorer_model::ViewAfter(GetParam().actions, kCentre);
    Settle();
    const fractal::View view = form_->CurrentView();
    EXPECT_EQ(view.stepCap, model.steps);
    EXPECT_TRUE(fractal::SameView(
        view, view_reference::MakeView(model.scale, model.originX, model.originY, model.steps)));
    ExpectPicture(model);
}

using A = Action;
using toolkit::vkDown;
using toolkit::vkHome;
using toolkit::vkLeft;
using toolkit::vkReturn;
using toolkit::vkRight;
using toolkit::vkUp;

// Corners are the paint area's shown corners, (0, 0) and (284, 192); the grid centre is (150,
// 100).
INSTANTIATE_TEST_SUITE_P(
    Sequences, ExplorerSequenceTest,
    ::testing::Values(
        Sequence{"WheelInAtCentre", {A{A::Wheel, 1, 150, 100}}},
        Sequence{"WheelInAtTopLeft", {A{A::Wheel, 1, 0, 0}, A{A::Wheel, 1, 0, 0}}},
        Sequence{"WheelOutAtBottomRight", {A{A::Wheel, -1, 284, 192}}},
        Sequence{"TwoNotchesThenOut", {A{A::Wheel, 2, 37, 91}, A{A::Wheel, -1, 200, 10}}},
        Sequence{"OddDrags", {A{A::Drag, 100, 50, 137, 23}, A{A::Drag, 10, 180, 3, 101}}},
        Sequence{"ZoomThenDrag", {A{A::Wheel, 3, 250, 30}, A{A::Drag, 20, 20, 61, 77}}},
        Sequence{"Keys",
                 {A{A::Char, '+'}, A{A::Key, vkRight}, A{A::Key, vkUp}, A{A::Char, '+'},
                  A{A::Key, vkDown}, A{A::Key, vkLeft}, A{A::Key, vkLeft}, A{A::Char, '-'}}},
        Sequence{"MoreSteps", {A{A::Wheel, 4, 60, 120}, A{A::Char, ']'}, A{A::Char, ']'}}},
        Sequence{"FewerSteps", {A{A::Char, '['}, A{A::Char, '['}, A{A::Char, '['}}},
        Sequence{"HomeAfterExploring",
                 {A{A::Wheel, 2, 10, 10}, A{A::Char, ']'}, A{A::Key, vkRight}, A{A::Key, vkHome}}},
        Sequence{"TheButtonAfterExploring",
                 {A{A::Drag, 5, 5, 50, 50}, A{A::Char, ']'}, A{A::Key, vkReturn}}},
        Sequence{"Menu",
                 {A{A::Menu, 0}, A{A::Menu, 0}, A{A::Menu, 2}, A{A::Menu, 1}, A{A::Menu, 3},
                  A{A::Menu, 4}, A{A::Menu, 0}}},
        Sequence{"MenuKey", {A{A::Menu, 1, explorer_model::kByMenuKey}}}),
    [](const ::testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// A deep drawing replaced by another before it ends: what stays is the new view's alone, both
// for a quick view (Home) and for another slow one.
TEST_F(ExplorerTest, AbandonedDrawingLeavesNothing)
{
    for (int i = 0; i < 6; ++i) {
        Perform({A::Char, ']'});
    }
    ASSERT_TRUE(form_->Drawing().Drawing());
    Perform({A::Key, vkHome});
    Settle();
    ExpectPicture({});

    for (int i = 0; i < 5; ++i) {
        Perform({A::Char, ']'});
    }
    Perform({A::Wheel, 1, 150, 100});
    Settle();
    ModelView model{0.0025L, -0.2L, -0.3L, 960};
    ExpectPicture(model);
}

// A view of many steps shows a preview before its bands: blocks of 8 x 8 pixels around every
// eighth grid point, each in the colour of the view at that point, over the whole paint area; the
// bands then replace it with the view's own picture. The view lies on the boundary, where orbits
// run long.
TEST_F(ExplorerTest, ManyStepsShowAPreviewFirst)
{
    constexpr int kSteps = 2048;
    const fractal::View view{fractal::ViewNumberOf(1e-12), fractal::ViewNumberOf(-1.74365),
                             fractal::ViewNumberOf(-0.0252), kSteps};
    const auto colourAt = [&](int gx, int gy) {
        const int k = view_reference::ModelCount(fractal::PlaneX(view, gx),
                                                 fractal::PlaneY(view, gy), kSteps);
        return k < kSteps ? static_cast<std::uint32_t>(k * 50 % 256) << 16U : 0U;
    };
    Image preview;
    ViewDrawing& drawing = form_->Drawing();
    const std::function<void()> status = drawing.OnProgress;
    // The preview's bands all come before the drawing's first.
    drawing.OnProgress = [&] {
        if (drawing.PercentDone() == 0) {
            preview = PaintAreaShown();
        }
        status();
    };
    drawing.Draw(view);
    Settle();
    drawing.OnProgress = status;

    ASSERT_FALSE(preview.pixels.empty());
    const auto block = [](int offset) {
        return offset >= -4 ? (offset + 4) / 8 : -((3 - offset) / 8);
    };
    int wrong = 0;
    for (int y = 0; y < preview.height; ++y) {
        for (int x = 0; x < preview.width; ++x) {
            const std::uint32_t expected =
                colourAt(8 * block(x - kHalfWidth), 8 * block(y - kHalfHeight));
            wrong +=
                preview.pixels[Area(preview.width, y) + static_cast<std::size_t>(x)] == expected
                    ? 0
                    : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the preview not in their block's colour";
    // The finished picture, at a pixel in every block: the view's.
    const Image shown = PaintAreaShown();
    wrong = 0;
    for (int y = 0; y < shown.height; y += 7) {
        for (int x = 0; x < shown.width; x += 7) {
            wrong += shown.pixels[Area(shown.width, y) + static_cast<std::size_t>(x)] ==
                             colourAt(x - kHalfWidth, y - kHalfHeight)
                         ? 0
                         : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the finished picture not the view's";
}

// The status line shows the view in effect, beside the button and off the picture.
TEST_F(ExplorerTest, StatusShowsTheView)
{
    const toolkit::Rect label = form_->Label1->BoundsRect();
    EXPECT_TRUE(label.Intersect(form_->PaintBox1->BoundsRect()).IsEmpty());
    EXPECT_TRUE(label.Intersect(form_->Button1->BoundsRect()).IsEmpty());
    EXPECT_EQ(form_->Label1->Caption(), "scale 0.005  (-0.2, -0.3)  30 steps") << "at the start";
    Perform({A::Char, ']'});
    Settle();
    EXPECT_EQ(form_->Label1->Caption(), "scale 0.005  (-0.2, -0.3)  60 steps");
    EXPECT_EQ(form_->Caption(), "Form1");
}

class ExplorerSaveTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        folder_ =
            fs::temp_directory_path() / ("burning-ship-explorer-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Perform({A::Wheel, 1, 70, 30});
    }
    void TearDown() override { fs::remove_all(folder_); }

    void SaveKey()
    {
        Deliver([](DrawnControls& c) {
            c.KeyDown('S', toolkit::ssCtrl);
            c.KeyUp('S', toolkit::ssCtrl);
        });
    }

    void ExpectFileIsPicture(const fs::path& path)
    {
        const DecodedPng file = ReadPng(path);
        const Image shown = PaintAreaShown();
        ASSERT_EQ(file.width, shown.width);
        ASSERT_EQ(file.height, shown.height);
        EXPECT_EQ(Differences(Image{file.width, file.height, file.pixels}, shown), 0);
    }

    fs::path folder_;
};

TEST_F(ExplorerSaveTest, SavesWhereTheDialogSaysAndNothingOnCancel)
{
    widgets_->AnswerSaveDialogs(std::nullopt);
    SaveKey();
    EXPECT_TRUE(fs::is_empty(folder_));
    const fs::path path = folder_ / "ship.png";
    widgets_->AnswerSaveDialogs(path.string());
    SaveKey();
    ExpectFileIsPicture(path);
    EXPECT_EQ(form_->Label1->Caption(), "Saved ship.png in " + folder_.string());
    // The view and the client size go with the picture, for the render to draw it again.
    const pngfile::SavedView saved = pngfile::ViewOfChunks(pngfile::ReadPngHead(path).text);
    EXPECT_TRUE(fractal::SameView(saved.view, form_->CurrentView()));
    EXPECT_EQ(saved.clientWidth, form_->ClientWidth());
    EXPECT_EQ(saved.clientHeight, form_->ClientHeight());
}

TEST_F(ExplorerSaveTest, WithoutADialogSavesTheNextFreeNameInThePicturesFolder)
{
    widgets_->SetSaveDialogAvailable(false);
    ::setenv("XDG_PICTURES_DIR", folder_.c_str(), 1); // NOLINT(concurrency-mt-unsafe)
    SaveKey();
    SaveKey();
    ::unsetenv("XDG_PICTURES_DIR"); // NOLINT(concurrency-mt-unsafe)
    ExpectFileIsPicture(folder_ / "burning-ship-1.png");
    ExpectFileIsPicture(folder_ / "burning-ship-2.png");
    EXPECT_NE(form_->Label1->Caption().find("burning-ship-2.png"), std::string::npos);
}

// A place that cannot take the file: a message, the view and picture as they were, nothing left
// behind.
TEST_F(ExplorerSaveTest, AFailedSaveSaysWhyAndLosesNothing)
{
    const fs::path taken = folder_ / "taken.png";
    fs::create_directory(taken);
    const Image before = PaintAreaShown();
    widgets_->AnswerSaveDialogs(taken.string());
    SaveKey();
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    EXPECT_NE(form_->Label1->Caption().find("Cannot save"), std::string::npos);
    EXPECT_EQ(Differences(PaintAreaShown(), before), 0);
}

TEST_F(ExplorerSaveTest, CopyPutsThePictureOnTheClipboard)
{
    Deliver([](DrawnControls& c) {
        c.KeyDown('C', toolkit::ssCtrl);
        c.KeyUp('C', toolkit::ssCtrl);
    });
    ASSERT_TRUE(widgets_->ClipboardImage().has_value());
    const toolkit::PixelImage& image = *widgets_->ClipboardImage();
    EXPECT_EQ(Differences(Image{image.width, image.height, image.pixels}, PaintAreaShown()), 0);
}

#endif

} // namespace
