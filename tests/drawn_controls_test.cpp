// SPDX-License-Identifier: MIT
// The toolkit-drawn buttons: their looks on the surface, when they click, and the keyboard focus.
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/drawn/drawn_button.h"
#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/form.h"
#include "toolkit/paint_box.h"
#include "toolkit/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using toolkit::ButtonLook;
using toolkit::DrawnButton;
using toolkit::DrawnControls;
using toolkit::Key;
using toolkit::Pixel;
using toolkit::Rect;

// Each byte a solid block 5 px wide, from ascent above the baseline to descent below it, so that
// where a caption lies shows in its ink. Drawn where the button asks; with ignoreClip, wherever the
// text reaches, as a renderer that trusted the canvas alone would.
class BlockText : public toolkit::TextRenderer {
public:
    // Tests change this height before the button paints, so that ink of odd height or ink taller
    // than the button can be tried with the same renderer.
    [[nodiscard]] int Ascent() const override { return ascent; }
    [[nodiscard]] int Descent() const override { return 2; }
    [[nodiscard]] int MeasureWidth(std::string_view text) const override
    {
        // Counts bytes, not characters: "abcd" is 20 px wide and an empty caption 0.
        return 5 * static_cast<int>(text.size());
    }
    void Draw(toolkit::TCanvas& canvas, const Rect& clip, int x, int baseline,
              std::string_view text, toolkit::TColor color) const override
    {
        // Both loops are half-open: with ascent 8 and baseline 20 the rows are 12 to 21, ten in
        // all, which is Ascent() + Descent().
        for (int y = baseline - Ascent(); y < baseline + Descent(); ++y) {
            for (int column = x; column < x + MeasureWidth(text); ++column) {
                if (ignoreClip || clip.Contains(column, y)) {
                    // Blended at 255, so that the pixel takes exactly the colour asked for; InkOf
                    // compares for equality and would miss a mixture.
                    canvas.Blend(column, y, color, 255);
                }
            }
        }
    }

    int ascent = 8;
    bool ignoreClip = false;
};

// A 200 x 100 form on the in-memory back end; buttons are 100 x 20, the first at (10, 10).
class DrawnControlsTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, in the order in which they are declared,
    // so app and form already exist here.
    DrawnControlsTest()
    {
        form->SetClientWidth(200);
        form->SetClientHeight(100);
    }

    // Puts a button of the fixture's fixed size on the form and has its clicks recorded in
    // clicked. The tab order is given apart from the order of creation, so that a test can make
    // the two disagree.
    toolkit::TButton& AddButton(int left, int top, int tabOrder, const std::string& caption = "")
    {
        // Made with the form as its owner; the fixture deletes no button itself.
        auto* button = new toolkit::TButton(form); // NOLINT(cppcoreguidelines-owning-memory)
        button->SetParent(form);
        button->SetLeft(left);
        button->SetTop(top);
        button->SetWidth(100);
        button->SetHeight(20);
        button->SetTabOrder(tabOrder);
        button->SetCaption(caption);
        // Keeps the sender and not just a count, so that tests can check which button was clicked
        // and in what order. A sender that is not a button would be recorded as null.
        button->OnClick = [this](toolkit::TObject* sender) {
            clicked.push_back(dynamic_cast<toolkit::TButton*>(sender));
        };
        return *button;
    }

    [[nodiscard]] toolkit::Surface& Client() const { return form->ClientSurface(); }
    [[nodiscard]] Pixel FaceOf(const toolkit::TButton& button) const
    {
        // Ten pixels in from the corner is clear of the border, of the focus line beside it and of
        // the dotted frame 3 px inside the edge. A long centred caption could put ink here, so the
        // tests that read the face leave the caption empty.
        return Client().At(button.Left() + 10, button.Top() + 10);
    }
    // The pixels of rect, row by row.
    [[nodiscard]] std::vector<Pixel> PixelsOf(const Rect& rect) const
    {
        std::vector<Pixel> pixels;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                pixels.push_back(Client().At(x, y));
            }
        }
        return pixels;
    }
    // The bounding box of the pixels of rect that are of this colour.
    [[nodiscard]] Rect InkOf(const Rect& rect, Pixel ink) const
    {
        // Stays empty when no pixel matches. Union has to treat the empty box as nothing, or every
        // result would stretch to the origin.
        Rect box;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                if (Client().At(x, y) == ink) {
                    // One pixel is a rectangle of 1 x 1, since right and bottom lie one past the
                    // last pixel: ink at x 11 to 108 gives left 11 and right 109.
                    box = box.Union({x, y, x + 1, y + 1});
                }
            }
        }
        return box;
    }

    // Declared before form, which is constructed with its address.
    toolkit::TApplication app{std::make_unique<toolkit::MemoryWidgetSet>()};
    toolkit::TForm* form = new toolkit::TForm(&app); // NOLINT(cppcoreguidelines-owning-memory)
    BlockText text;
    std::vector<toolkit::TButton*> clicked;
};

constexpr Pixel kBlack = 0x000000;

// Each look has a picture of its own, the same each time it is shown: a face inside a border of
// one colour, 1 px wide.
TEST_F(DrawnControlsTest, EachLookPaintsItsOwnFaceAndBorder)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    // One button goes through all the cases below, so each starts from the state that the one
    // before it left; reordering them changes the looks to expect.
    DrawnButton drawn(button, Client(), text);
    struct Case {
        const char* name;
        // A plain function pointer is enough, as none of the lambdas captures anything.
        void (*drive)(DrawnButton&);
        ButtonLook look;
    };
    // The button covers x 10 to 109 and y 10 to 29, so (50, 15) and (60, 20) are inside and (0, 0)
    // is outside. The hold outlives the move out, which is why coming back shows Pressed and not
    // Hover. The space bar gives the same Pressed picture with no pointer over the button.
    const Case cases[] = {
        {"at rest", [](DrawnButton& b) { b.Paint(); }, ButtonLook::Normal},
        {"pointer over", [](DrawnButton& b) { b.PointerMoved(50, 15); }, ButtonLook::Hover},
        {"pointer held", [](DrawnButton& b) { b.PointerPressed(50, 15); }, ButtonLook::Pressed},
        {"held, moved out", [](DrawnButton& b) { b.PointerMoved(0, 0); }, ButtonLook::Normal},
        {"held, back in", [](DrawnButton& b) { b.PointerMoved(60, 20); }, ButtonLook::Pressed},
        {"released", [](DrawnButton& b) { b.PointerReleased(60, 20); }, ButtonLook::Hover},
        {"left", [](DrawnButton& b) { b.PointerLeft(); }, ButtonLook::Normal},
        {"space held", [](DrawnButton& b) { b.KeyPressed(Key::Space); }, ButtonLook::Pressed},
    };
    const Rect bounds = button.BoundsRect();
    // The bounds less 1 px on each side: 10 + 1 to 110 - 1 across, 10 + 1 to 30 - 1 down.
    const Rect inside{11, 11, 109, 29};
    std::map<ButtonLook, std::vector<Pixel>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.drive(drawn);
        EXPECT_EQ(drawn.Look(), c.look);
        const std::vector<Pixel> picture = PixelsOf(bounds);
        // emplace inserts only when the look is new and otherwise yields the entry already there,
        // so the first picture of a look is the one that all later ones are compared with.
        const auto [seen, first] = pictures.emplace(c.look, picture);
        EXPECT_EQ(picture, seen->second) << "as the look was shown before";
        const Pixel border = Client().At(10, 20);
        // The strips of the bounds around the inner rectangle are the border; each of their pixels
        // must match the one sampled at the middle of the left edge.
        for (const Rect& edge : bounds.Outside(inside)) {
            for (const Pixel pixel : PixelsOf(edge)) {
                EXPECT_EQ(pixel, border);
            }
        }
        const std::vector<Pixel> face = PixelsOf(inside);
        // The count equals the size only if the whole inside has one colour, with no caption and
        // no focus mark in it.
        EXPECT_EQ(std::count(face.begin(), face.end(), FaceOf(button)),
                  static_cast<std::ptrdiff_t>(face.size()));
        EXPECT_NE(FaceOf(button), border);
    }
    // Has to hold before the lookups below, as operator[] would add an empty picture for a look
    // that was never shown.
    ASSERT_EQ(pictures.size(), 3U);
    EXPECT_NE(pictures[ButtonLook::Normal], pictures[ButtonLook::Hover]);
    EXPECT_NE(pictures[ButtonLook::Normal], pictures[ButtonLook::Pressed]);
    EXPECT_NE(pictures[ButtonLook::Hover], pictures[ButtonLook::Pressed]);
}

TEST_F(DrawnControlsTest, FocusAddsAnInnerLineAndADottedFrame)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);
    drawn.Paint();
    // The colours of each look are sampled while the button has no focus, to compare with once it
    // has. The release and the leave then bring it back to rest.
    const Pixel face = FaceOf(button);
    const Pixel border = Client().At(10, 20);
    drawn.PointerMoved(50, 15);
    const Pixel hoverBorder = Client().At(10, 20);
    drawn.PointerPressed(50, 15);
    const Pixel pressedBorder = Client().At(10, 20);
    drawn.PointerReleased(50, 15);
    drawn.PointerLeft();

    drawn.SetFocused(true);
    // At rest, the focus shows in the colour of the hovered border, 2 px wide.
    EXPECT_EQ(Client().At(10, 20), hoverBorder);
    // The second pixel in is face without the focus; this is the inner line that the focus adds.
    EXPECT_EQ(Client().At(11, 20), hoverBorder);
    EXPECT_NE(hoverBorder, border);
    EXPECT_EQ(Client().At(12, 20), face);
    // The dotted frame runs 3 px inside the edge: every other pixel black, from its corner.
    EXPECT_EQ(Client().At(13, 13), kBlack);
    // Counted from the corner (13, 13), a pixel is black when its steps across and down add up to
    // an even number: (14, 13) is 1 step away and shows the face.
    EXPECT_EQ(Client().At(14, 13), face);
    EXPECT_EQ(Client().At(15, 13), kBlack);
    EXPECT_EQ(Client().At(13, 14), face);
    // The opposite corner of the frame, at 110 - 1 - 3 and 30 - 1 - 3. It is 93 + 13 = 106 steps
    // from the first corner, so black, and its neighbour at 105 steps is face.
    EXPECT_EQ(Client().At(106, 26), kBlack);
    EXPECT_EQ(Client().At(105, 26), face);
    EXPECT_EQ(FaceOf(button), face);

    drawn.PointerPressed(50, 15);
    EXPECT_EQ(Client().At(10, 20), pressedBorder);
    EXPECT_EQ(Client().At(11, 20), hoverBorder) << "the focus line inside the pressed border";

    drawn.SetFocused(false);
    // Compared with the face as it is now, not with the one saved at rest, because the pointer was
    // pressed and has not been released.
    EXPECT_EQ(Client().At(11, 20), FaceOf(button));
    EXPECT_EQ(Client().At(13, 13), FaceOf(button));
}

// Measured by its ink: as much room left as right, above as below, give or take a pixel.
TEST_F(DrawnControlsTest, CaptionIsCentredInBlack)
{
    // Widths of 20, 15 and 90 px, all of which fit in the button's 100.
    for (const char* caption : {"abcd", "abc", "Draw Burning Ship!"}) {
        // Gives ink 10 and 11 px high in a button of 20, so that both an even and an odd remainder
        // have to be split.
        for (const int ascent : {8, 9}) {
            SCOPED_TRACE(std::string(caption) + ", ascent " + std::to_string(ascent));
            text.ascent = ascent;
            // Each round puts a new button over the last one. Its paint must cover the old ink, or
            // "abc" would measure the 20 px of "abcd" and not its own 15.
            toolkit::TButton& button = AddButton(10, 10, 0, caption);
            DrawnButton drawn(button, Client(), text);
            drawn.Paint();
            const Rect bounds = button.BoundsRect();
            const Rect ink = InkOf(bounds, kBlack);
            ASSERT_FALSE(ink.IsEmpty());
            EXPECT_EQ(ink.Width(), text.MeasureWidth(caption));
            EXPECT_EQ(ink.Height(), ascent + text.Descent());
            // An odd remainder cannot be halved: "abc" leaves 100 - 15 = 85 px, so 42 on one side
            // and 43 on the other.
            EXPECT_LE(std::abs((ink.left - bounds.left) - (bounds.right - ink.right)), 1);
            EXPECT_LE(std::abs((ink.top - bounds.top) - (bounds.bottom - ink.bottom)), 1);
        }
    }
}

// Too wide and too tall for the button: the ink ends inside the border, which stays whole.
TEST_F(DrawnControlsTest, CaptionIsClippedInsideTheBorder)
{
    // The text is 30 + 2 = 32 px high and 30 * 5 = 150 px wide, against a button of 100 x 20, so
    // it overflows in both directions.
    text.ascent = 30;
    toolkit::TButton& button = AddButton(10, 10, 0, std::string(30, 'x'));
    DrawnButton drawn(button, Client(), text);
    drawn.Paint();
    const Pixel border = Client().At(10, 10);
    EXPECT_EQ(InkOf(button.BoundsRect(), kBlack), (Rect{11, 11, 109, 29}));
    // The box of the border's colour equals the bounds only if that colour is still found on all
    // four sides.
    EXPECT_EQ(InkOf(button.BoundsRect(), border), button.BoundsRect());
    EXPECT_EQ(Client().At(109, 29), border);
}

// The button draws through a canvas of its bounds: even text that ignores the clip it is given
// leaves the paint box around it as it was.
TEST_F(DrawnControlsTest, NothingThatTheButtonDrawsLeavesItsBounds)
{
    auto* paintBox = new toolkit::TPaintBox(form); // NOLINT(cppcoreguidelines-owning-memory)
    paintBox->SetParent(form);
    paintBox->SetWidth(200);
    paintBox->SetHeight(100);
    text.ascent = 30;
    text.ignoreClip = true;
    // The text is 200 x 32 px, so centred on this 100 x 20 button it would run over all four sides
    // if the canvas did not stop it.
    toolkit::TButton& button = AddButton(50, 40, 0, std::string(40, 'x'));
    DrawnButton drawn(button, Client(), text);
    // Drops the area marked dirty while the form was set up, so that what is taken after the paint
    // is the paint's own.
    static_cast<void>(Client().TakeDirty());
    drawn.Paint();
    const Rect bounds = button.BoundsRect();
    // Here the ink covers the border too, as the text ignores the narrower clip; only the canvas
    // holds it, and it does so at the bounds. The search goes over the whole client area to find
    // ink that strayed.
    EXPECT_EQ(InkOf(Client().Bounds(), kBlack), bounds);
    EXPECT_EQ(Client().TakeDirty(), bounds);
}

TEST_F(DrawnControlsTest, PointerClicksOnlyWhenPressedAndReleasedInside)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);

    drawn.PointerPressed(20, 15);
    EXPECT_TRUE(clicked.empty());
    // The release need not be where the press was, only inside the button.
    drawn.PointerReleased(30, 25);
    EXPECT_EQ(clicked.size(), 1U);

    drawn.PointerPressed(20, 15);
    drawn.PointerMoved(150, 50);
    drawn.PointerReleased(150, 50);
    EXPECT_EQ(clicked.size(), 1U) << "released outside";

    // A press that began outside starts no hold, so a release over the button has nothing to
    // complete.
    drawn.PointerPressed(150, 50);
    drawn.PointerReleased(20, 15);
    EXPECT_EQ(clicked.size(), 1U) << "pressed outside";

    // Leaving the window does not end the hold, just as moving out of the button does not.
    drawn.PointerPressed(20, 15);
    drawn.PointerLeft();
    drawn.PointerMoved(20, 15);
    drawn.PointerReleased(20, 15);
    EXPECT_EQ(clicked.size(), 2U) << "left and came back while held";
    EXPECT_EQ(clicked.back(), &button);
}

TEST_F(DrawnControlsTest, SpaceClicksOnceOnReleaseAndEnterAtOnce)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);

    drawn.KeyPressed(Key::Space);
    // A held key can report itself pressed again and again; the repeats must not add clicks.
    drawn.KeyPressed(Key::Space);
    EXPECT_TRUE(clicked.empty());
    drawn.KeyReleased(Key::Space);
    // The first release ended the hold, so this one finds none and clicks nothing.
    drawn.KeyReleased(Key::Space);
    EXPECT_EQ(clicked.size(), 1U);

    // Enter clicks on the press, and its release below must not click a second time.
    drawn.KeyPressed(Key::Enter);
    EXPECT_EQ(clicked.size(), 2U);
    drawn.KeyReleased(Key::Enter);
    drawn.KeyPressed(Key::Other);
    drawn.KeyReleased(Key::Other);
    EXPECT_EQ(clicked.size(), 2U);
}

TEST_F(DrawnControlsTest, LosingTheFocusCancelsAHeldSpace)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);
    drawn.SetFocused(true);
    drawn.KeyPressed(Key::Space);
    // Must forget the held key as well as the focus look, or the release below would still click.
    drawn.SetFocused(false);
    EXPECT_EQ(drawn.Look(), ButtonLook::Normal);
    drawn.KeyReleased(Key::Space);
    EXPECT_TRUE(clicked.empty());
}

// The window is shown only after the handler returns, so the released look must be drawn first.
TEST_F(DrawnControlsTest, TheReleasedLookIsPaintedBeforeTheClickHandlerRuns)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);
    std::vector<Pixel> facesSeen;
    // Replaces the handler that AddButton set. It reads the surface during the click, so it sees
    // what had been painted by then.
    button.OnClick = [&](toolkit::TObject*) { facesSeen.push_back(FaceOf(button)); };

    drawn.PointerPressed(20, 15);
    const Pixel pressed = FaceOf(button);
    drawn.PointerReleased(20, 15);
    const Pixel hovered = FaceOf(button);
    // Takes the pointer off first, so that releasing the space bar returns the button to rest and
    // not to Hover.
    drawn.PointerLeft();
    drawn.KeyPressed(Key::Space);
    drawn.KeyReleased(Key::Space);
    const Pixel atRest = FaceOf(button);
    EXPECT_EQ(facesSeen, (std::vector<Pixel>{hovered, atRest}));
    // Without these two, the check above would also pass if the pressed face looked the same as
    // the others.
    EXPECT_NE(hovered, pressed);
    EXPECT_NE(atRest, pressed);
}

TEST_F(DrawnControlsTest, RepaintsOnlyWhenTheLookChanges)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Client(), text);
    drawn.PointerMoved(20, 15);
    (void)Client().TakeDirty();

    drawn.PointerMoved(30, 16);
    drawn.PointerMoved(150, 50);
    (void)Client().TakeDirty();
    // The pointer is already outside and the button has no focus, so none of these three calls
    // changes anything and nothing may be marked dirty.
    drawn.PointerMoved(160, 60);
    drawn.PointerLeft();
    drawn.SetFocused(false);
    EXPECT_TRUE(Client().TakeDirty().IsEmpty());

    drawn.PointerMoved(20, 15);
    // Coming back over the button changes the look, and the whole button is redrawn, not just a
    // part.
    EXPECT_EQ(Client().TakeDirty(), button.BoundsRect());
}

TEST_F(DrawnControlsTest, ButtonsFollowTabOrderAndTabWrapsTheFocus)
{
    // Created before the button that precedes it in tab order, so a list in order of creation
    // would fail here.
    toolkit::TButton& second = AddButton(10, 40, 1);
    toolkit::TButton& first = AddButton(10, 10, 0);
    // Not a button: left alone.
    (new toolkit::TControl(form))->SetParent(form); // NOLINT(cppcoreguidelines-owning-memory)
    DrawnControls controls(*form, text);

    ASSERT_EQ(controls.Buttons().size(), 2U);
    EXPECT_EQ(&controls.Buttons()[0]->Button(), &first);
    EXPECT_EQ(&controls.Buttons()[1]->Button(), &second);
    // The first button in tab order has the focus from the start, before any key arrives.
    EXPECT_EQ(&controls.FocusedButton()->Button(), &first);
    EXPECT_TRUE(controls.Buttons()[0]->Focused());

    controls.KeyPressed(Key::Tab);
    EXPECT_EQ(&controls.FocusedButton()->Button(), &second);
    EXPECT_FALSE(controls.Buttons()[0]->Focused());
    EXPECT_TRUE(controls.Buttons()[1]->Focused());

    // From the last button the focus goes round to the first.
    controls.KeyPressed(Key::Tab);
    EXPECT_EQ(&controls.FocusedButton()->Button(), &first);
}

TEST_F(DrawnControlsTest, TabWithOneButtonKeepsTheFocusAndAHeldSpace)
{
    AddButton(10, 10, 0);
    DrawnControls controls(*form, text);
    controls.KeyPressed(Key::Space);
    // The next button is the same one. Taking its focus away and giving it back would cancel the
    // held space, and the release below would then not click.
    controls.KeyPressed(Key::Tab);
    EXPECT_TRUE(controls.FocusedButton()->Focused());
    controls.KeyReleased(Key::Space);
    EXPECT_EQ(clicked.size(), 1U);
}

TEST_F(DrawnControlsTest, KeysGoToTheFocusedButtonAndThePointerToEveryButton)
{
    toolkit::TButton& first = AddButton(10, 10, 0);
    toolkit::TButton& second = AddButton(10, 40, 1);
    DrawnControls controls(*form, text);

    // Moves the focus to the second button, so that Enter clicks that one while the pointer clicks
    // the first, which shows that a pointer click does not depend on the focus.
    controls.KeyPressed(Key::Tab);
    controls.KeyPressed(Key::Enter);
    controls.PointerMoved(20, 15);
    controls.PointerPressed(20, 15);
    controls.PointerReleased(20, 15);
    EXPECT_EQ(clicked, (std::vector<toolkit::TButton*>{&second, &first}));

    // Inside the second button and outside the first: the one move must end the first's Hover as
    // well as start the second's.
    controls.PointerMoved(20, 45);
    EXPECT_EQ(controls.Buttons()[0]->Look(), ButtonLook::Normal);
    EXPECT_EQ(controls.Buttons()[1]->Look(), ButtonLook::Hover);
    controls.PointerLeft();
    EXPECT_EQ(controls.Buttons()[1]->Look(), ButtonLook::Normal);
}

TEST_F(DrawnControlsTest, WindowFocusTogglesTheFocusLookAndPaintAllDrawsEveryButton)
{
    toolkit::TButton& first = AddButton(10, 10, 0);
    toolkit::TButton& second = AddButton(10, 40, 1);
    const Pixel background = Client().Background();
    DrawnControls controls(*form, text);
    controls.PaintAll();
    EXPECT_NE(FaceOf(first), background);
    EXPECT_EQ(FaceOf(second), FaceOf(first));
    // A point outside both buttons, which painting them must leave alone.
    EXPECT_EQ(Client().At(5, 5), background);
    // One pixel in from the left edge, where the focus line runs; the same place on the second
    // button, at y 50, shows only its face.
    EXPECT_NE(Client().At(11, 20), FaceOf(first)) << "the first has the focus line";
    EXPECT_EQ(Client().At(11, 50), FaceOf(second));

    // The window's loss of focus hides the mark but does not forget the button: FocusedButton()
    // still returns it, though it is no longer Focused().
    controls.WindowFocusChanged(false);
    EXPECT_FALSE(controls.FocusedButton()->Focused());
    EXPECT_EQ(Client().At(11, 20), FaceOf(first));

    // Tab moves the remembered button even while the window is without focus, so the mark comes
    // back on the second and not on the first.
    controls.KeyPressed(Key::Tab);
    controls.WindowFocusChanged(true);
    EXPECT_FALSE(controls.Buttons()[0]->Focused());
    EXPECT_TRUE(controls.Buttons()[1]->Focused());
    EXPECT_NE(Client().At(11, 50), FaceOf(second));
    EXPECT_EQ(Client().At(11, 20), FaceOf(first));
}

TEST_F(DrawnControlsTest, AFormWithoutButtonsIgnoresInput)
{
    DrawnControls controls(*form, text);
    // With no buttons there is none to focus, so this is null and the key calls below have to cope
    // with that.
    EXPECT_EQ(controls.FocusedButton(), nullptr);
    controls.KeyPressed(Key::Tab);
    controls.KeyPressed(Key::Enter);
    controls.KeyReleased(Key::Space);
    controls.PointerPressed(5, 5);
    controls.WindowFocusChanged(false);
    controls.PaintAll();
    EXPECT_TRUE(clicked.empty());
}

} // namespace
