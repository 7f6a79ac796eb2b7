// SPDX-License-Identifier: MIT
// The main window as its stored description makes it, and start-up when the description is bad.
#include "main_window_fixture.h"
#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"

#include <string>

namespace {

using toolkit::Rect;

// What the description makes of the window: the main form, shown, with its controls (the paint
// area, the button and the status line) apart from each other inside the client area, the button
// captioned.
TEST_F(MainWindowTest, DescriptionMakesTheShownMainFormWithItsControls)
{
    Start();
    EXPECT_EQ(app_.MainForm(), form_);
    EXPECT_TRUE(Peer().Shown());
    ASSERT_EQ(form_->Controls().size(), 3U);
    const Rect client{0, 0, form_->ClientWidth(), form_->ClientHeight()};
    const Rect button = form_->Button1->BoundsRect();
    const Rect area = form_->PaintBox1->BoundsRect();
    EXPECT_FALSE(button.IsEmpty());
    EXPECT_FALSE(area.IsEmpty());
    // A rectangle lies inside another exactly when intersecting the two gives it back unchanged.
    // With a client area of {0, 0, 200, 100}, {10, 20, 90, 50} comes back whole, while {150, 20,
    // 230, 50} would come back cut at 200 and fail.
    EXPECT_EQ(button.Intersect(client), button);
    EXPECT_EQ(area.Intersect(client), area);
    EXPECT_TRUE(button.Intersect(area).IsEmpty());
    const Rect status = form_->Label1->BoundsRect();
    EXPECT_EQ(status.Intersect(client), status);
    EXPECT_TRUE(status.Intersect(area).IsEmpty());
    EXPECT_TRUE(status.Intersect(button).IsEmpty());
    EXPECT_FALSE(form_->Button1->Caption().empty());
}

TEST_F(MainWindowTest, ButtonIsBoundToButton1ClickAndHoldsTheFocus)
{
    Start();
    toolkit::DrawnButton* focused = Peer().Controls().FocusedButton();
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(&focused->Button(), form_->Button1);
    // The key goes to the window's controls and the test never calls Click itself, so the pixel
    // checked below changes only if the key reaches the button and the button reaches its handler.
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
    // The point is inside the new 1200 x 900 client area, 100 pixels from its right and bottom
    // edges.
    EXPECT_EQ(form_->ClientSurface().At(1100, 800), form_->ClientSurface().Background());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheApplication)
{
    Start();
    Peer().RequestClose();
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(app_.ExitCode(), 0);
}

// The hint that a missing description gives holds: CreateNew makes a working form without one,
// where CreateForm fails.
TEST_F(MainWindowTest, WithoutADescriptionCreateNewMakesAFormAndCreateFormFails)
{
    widgets_->SetResource("TFORM1", std::nullopt);
    toolkit::TForm* resourceless = toolkit::TForm::CreateNew(app_);
    EXPECT_EQ(resourceless->Owner(), &app_);
    resourceless->SetClientWidth(200);
    resourceless->SetClientHeight(100);
    // Nothing here deletes the button: the form passed to the constructor is its owner.
    auto* button = new toolkit::TButton(resourceless); // NOLINT(cppcoreguidelines-owning-memory)
    button->SetLeft(10);
    button->SetTop(20);
    button->SetWidth(80);
    button->SetHeight(30);
    button->SetTabOrder(0);
    button->SetParent(resourceless);
    int clicks = 0;
    // The handler refers to a local of this test, so it must not be called once the test body has
    // returned.
    button->OnClick = [&clicks](toolkit::TObject* /*sender*/) { ++clicks; };
    resourceless->Show();
    // A cast to a reference throws std::bad_cast for another kind of peer, so the test fails here
    // instead of going on with a null pointer.
    auto& peer = dynamic_cast<toolkit::MemoryFormPeer&>(*resourceless->Peer());
    peer.Deliver(
        [](toolkit::DrawnControls& controls) { controls.KeyPressed(toolkit::Key::Enter); });
    EXPECT_EQ(clicks, 1) << "the form's only button has the focus";
    EXPECT_TRUE(widgets_->Errors().empty());

    // The failure does not come back as an exception: it shows in form_ staying null and in the
    // one error that the widgets record.
    app_.CreateForm(form_);
    EXPECT_EQ(form_, nullptr);
    ASSERT_EQ(widgets_->Errors().size(), 1U);
    EXPECT_EQ(widgets_->Errors()[0],
              "Form resource TForm1 not found. For resourceless forms CreateNew constructor must "
              "be used. See the global variable RequireDerivedFormResource.");
    // The application's own components are counted: the button belongs to the form, so it adds
    // nothing to the 1.
    EXPECT_EQ(app_.ComponentCount(), 1U) << "the form made new stays";
}

TEST_F(MainWindowTest, MissingDescriptionStopsStartUp)
{
    widgets_->SetResource("TFORM1", std::nullopt);
    // No form was made before this call, so the count checked at the end is 0, not the 1 of the
    // test above.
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
    // Only the resource's name and the line are matched, so the rest of the message may be
    // reworded; a failure prints all of it.
    EXPECT_NE(widgets_->Errors()[0].find("TFORM1, line 2"), std::string::npos)
        << widgets_->Errors()[0];
    EXPECT_EQ(app_.ExitCode(), 1);
    EXPECT_EQ(app_.ComponentCount(), 0U);
}

// A form takes its colours and its window from the back end that Initialize makes.
TEST(FormBeforeInitializeTest, IsAnErrorSayingSo)
{
    // This test does without the fixture and makes its own application, on which Initialize is
    // never called.
    toolkit::TApplication app;
    try {
        // The constructor has to throw; the line after it is reached only if it does not.
        const toolkit::TForm form(&app);
        ADD_FAILURE() << "a form without a back end";
    } catch (const toolkit::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("the application is not initialized"),
                  std::string::npos)
            << error.what();
    }
    // The application was given as the form's owner, so this checks that it keeps no entry for an
    // object whose constructor failed.
    EXPECT_EQ(app.ComponentCount(), 0U);
}

} // namespace
