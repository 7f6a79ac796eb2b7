// SPDX-License-Identifier: MIT
// The main window as its stored description makes it, and start-up when the description is bad.
#include "main_window_fixture.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/stored_layout.h"

#include <stdexcept>
#include <string>

namespace {

using toolkit::Rect;

TEST_F(MainWindowTest, LayoutAndCaptionsFromTheDescription)
{
    Start();
    EXPECT_EQ(form_->Name(), "Form1");
    EXPECT_EQ(form_->Caption(), "Form1");
    EXPECT_EQ(form_->Left(), 277);
    EXPECT_EQ(form_->Top(), 1);
    EXPECT_EQ(form_->ClientWidth(), 864);
    EXPECT_EQ(form_->ClientHeight(), 687);
    EXPECT_EQ(form_->Button1->Name(), "Button1");
    EXPECT_EQ(form_->Button1->Caption(), "Draw Burning Ship!");
    EXPECT_EQ(form_->Button1->BoundsRect(), (Rect{320, 648, 320 + 184, 648 + 21}));
    EXPECT_EQ(form_->Button1->TabOrder(), 0);
    EXPECT_EQ(form_->PaintBox1->BoundsRect(), (Rect{16, 8, 16 + 816, 8 + 632}));
    EXPECT_EQ(app_.MainForm(), form_);
    EXPECT_TRUE(Peer().Shown());
}

// What the render, the benchmark and the real-window tests read of the window without making it.
TEST_F(MainWindowTest, StoredLayoutIsTheLoadedWindowsLayout)
{
    Start();
    const toolkit::StoredLayout layout = toolkit::ReadStoredLayout("TFORM1");
    EXPECT_EQ(layout.clientWidth, form_->ClientWidth());
    EXPECT_EQ(layout.clientHeight, form_->ClientHeight());
    EXPECT_EQ(layout.BoundsOf("Button1"), form_->Button1->BoundsRect());
    EXPECT_EQ(layout.BoundsOf("PaintBox1"), form_->PaintBox1->BoundsRect());
    EXPECT_THROW((void)layout.BoundsOf("Button2"), std::runtime_error);
    EXPECT_THROW((void)toolkit::ReadStoredLayout("TFORM2"), std::runtime_error);
}

TEST_F(MainWindowTest, ButtonIsBoundToButton1ClickAndHoldsTheFocus)
{
    Start();
    toolkit::DrawnButton* focused = Peer().Controls().FocusedButton();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(&focused->Button(), form_->Button1);
    Peer().Controls().KeyPressed(toolkit::Key::Enter);
    EXPECT_EQ(PaintPixel(0, 0), toolkit::RGBToColor(100, 0, 0)) << "Enter drew the picture";
}

TEST_F(MainWindowTest, ResizingMovesNoControl)
{
    Start();
    const Rect button = form_->Button1->BoundsRect();
    const Rect area = form_->PaintBox1->BoundsRect();
    Peer().Resize(1200, 900);
    EXPECT_EQ(form_->Button1->BoundsRect(), button);
    EXPECT_EQ(form_->PaintBox1->BoundsRect(), area);
    EXPECT_EQ(form_->ClientSurface().At(1100, 800), form_->ClientSurface().Background());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheApplication)
{
    Start();
    Peer().RequestClose();
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(app_.ExitCode(), 0);
}

TEST_F(MainWindowTest, MissingDescriptionStopsStartUp)
{
    widgets_->SetResource("TFORM1", std::nullopt);
    app_.CreateForm(form_);
    EXPECT_EQ(form_, nullptr);
    ASSERT_EQ(widgets_->Errors().size(), 1U);
    EXPECT_EQ(widgets_->Errors()[0],
              "Form resource TForm1 not found. For resourceless forms CreateNew constructor must "
              "be used. See the global variable RequireDerivedFormResource.");
    EXPECT_EQ(app_.ExitCode(), 1);
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(app_.ComponentCount(), 0U) << "nothing half-built is left";
}

TEST_F(MainWindowTest, MalformedDescriptionStopsStartUpNamingTheLine)
{
    widgets_->SetResource("TFORM1", "Form1: TForm1 {\n  Caption = 12\n}\n");
    app_.CreateForm(form_);
    EXPECT_EQ(form_, nullptr);
    ASSERT_EQ(widgets_->Errors().size(), 1U);
    EXPECT_NE(widgets_->Errors()[0].find("TFORM1, line 2"), std::string::npos)
        << widgets_->Errors()[0];
    EXPECT_EQ(app_.ExitCode(), 1);
    EXPECT_EQ(app_.ComponentCount(), 0U);
}

// A form takes its colours and its window from the back end that Initialize makes.
TEST(FormBeforeInitializeTest, IsAnErrorSayingSo)
{
    toolkit::TApplication app;
    try {
        const toolkit::TForm form(&app);
        ADD_FAILURE() << "a form without a back end";
    } catch (const toolkit::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("the application is not initialized"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(app.ComponentCount(), 0U);
}

} // namespace
