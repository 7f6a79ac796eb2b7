// SPDX-License-Identifier: MIT
// The toolkit-drawn buttons: their looks on the surface, when they click, and the keyboard focus.
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/drawn/drawn_button.h"
#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/form.h"
#include "toolkit/surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using toolkit::ButtonLook;
using toolkit::DrawnButton;
using toolkit::DrawnControls;
using toolkit::Key;
using toolkit::Pixel;
using toolkit::Rect;

class FakeWidgetSet : public toolkit::WidgetSet {
public:
    [[nodiscard]] std::unique_ptr<toolkit::FormPeer> CreateFormPeer(toolkit::TForm&) override
    {
        return nullptr;
    }
    void Run(toolkit::TApplication&) override {}
    void ShowError(std::string_view) override {}
    void ShowWarning(std::string_view) override {}
    [[nodiscard]] std::optional<std::string_view> FindResource(std::string_view) const override
    {
        return std::nullopt;
    }
};

// 5 px per byte; remembers where it was asked to draw and leaves no pixels.
class RecordingText : public toolkit::TextRenderer {
public:
    struct Call {
        Rect clip;
        int x;
        int baseline;
        std::string text;
        Pixel color;
    };

    [[nodiscard]] int Ascent() const override { return 8; }
    [[nodiscard]] int Descent() const override { return 2; }
    [[nodiscard]] int MeasureWidth(std::string_view text) const override
    {
        return 5 * static_cast<int>(text.size());
    }
    void Draw(toolkit::Surface&, const Rect& clip, int x, int baseline, std::string_view text,
              Pixel color) const override
    {
        calls.push_back({clip, x, baseline, std::string(text), color});
    }

    mutable std::vector<Call> calls;
};

constexpr Pixel kNormalFace = 0xE1E1E1;
constexpr Pixel kNormalBorder = 0xADADAD;
constexpr Pixel kHoverFace = 0xE5F1FB;
constexpr Pixel kHoverBorder = 0x0078D7;
constexpr Pixel kPressedFace = 0xCCE4F7;
constexpr Pixel kPressedBorder = 0x005499;
constexpr Pixel kFocusBlue = 0x0078D7;

// A 200 x 100 form; buttons are 100 x 20, the first at (10, 10).
class DrawnControlsTest : public ::testing::Test {
protected:
    DrawnControlsTest()
    {
        form->SetClientWidth(200);
        form->SetClientHeight(100);
    }

    toolkit::TButton& AddButton(int left, int top, int tabOrder, const std::string& caption = "")
    {
        auto* button = new toolkit::TButton(form); // NOLINT(cppcoreguidelines-owning-memory)
        button->SetParent(form);
        button->SetLeft(left);
        button->SetTop(top);
        button->SetWidth(100);
        button->SetHeight(20);
        button->SetTabOrder(tabOrder);
        button->SetCaption(caption);
        button->OnClick = [this](toolkit::TObject* sender) {
            clicked.push_back(dynamic_cast<toolkit::TButton*>(sender));
        };
        return *button;
    }

    [[nodiscard]] toolkit::Surface& Pixels() const { return form->ClientSurface(); }
    [[nodiscard]] Pixel FaceOf(const toolkit::TButton& button) const
    {
        return Pixels().At(button.Left() + 10, button.Top() + 10);
    }

    toolkit::TApplication app{std::make_unique<FakeWidgetSet>()};
    toolkit::TForm* form = new toolkit::TForm(&app); // NOLINT(cppcoreguidelines-owning-memory)
    RecordingText text;
    std::vector<toolkit::TButton*> clicked;
};

TEST_F(DrawnControlsTest, EachLookPaintsItsFaceAndBorder)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Pixels(), text);
    struct Case {
        const char* name;
        void (*drive)(DrawnButton&);
        ButtonLook look;
        Pixel face;
        Pixel border;
    };
    const Case cases[] = {
        {"at rest", [](DrawnButton& b) { b.PointerMoved(0, 0); }, ButtonLook::Normal, kNormalFace,
         kNormalBorder},
        {"pointer over", [](DrawnButton& b) { b.PointerMoved(50, 15); }, ButtonLook::Hover,
         kHoverFace, kHoverBorder},
        {"pointer held", [](DrawnButton& b) { b.PointerPressed(50, 15); }, ButtonLook::Pressed,
         kPressedFace, kPressedBorder},
        {"held, moved out", [](DrawnButton& b) { b.PointerMoved(0, 0); }, ButtonLook::Normal,
         kNormalFace, kNormalBorder},
        {"held, back in", [](DrawnButton& b) { b.PointerMoved(60, 20); }, ButtonLook::Pressed,
         kPressedFace, kPressedBorder},
        {"released", [](DrawnButton& b) { b.PointerReleased(60, 20); }, ButtonLook::Hover,
         kHoverFace, kHoverBorder},
        {"left", [](DrawnButton& b) { b.PointerLeft(); }, ButtonLook::Normal, kNormalFace,
         kNormalBorder},
        {"space held", [](DrawnButton& b) { b.KeyPressed(Key::Space); }, ButtonLook::Pressed,
         kPressedFace, kPressedBorder},
    };
    drawn.Paint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.drive(drawn);
        EXPECT_EQ(drawn.Look(), c.look);
        EXPECT_EQ(FaceOf(button), c.face);
        EXPECT_EQ(Pixels().At(10, 20), c.border);
        EXPECT_EQ(Pixels().At(109, 29), c.border);
        EXPECT_EQ(Pixels().At(11, 20), c.face);
    }
}

TEST_F(DrawnControlsTest, FocusAddsAnInnerBlueLineAndADottedFrame)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Pixels(), text);
    drawn.SetFocused(true);
    EXPECT_EQ(Pixels().At(10, 20), kFocusBlue);
    EXPECT_EQ(Pixels().At(11, 20), kFocusBlue);
    EXPECT_EQ(Pixels().At(12, 20), kNormalFace);
    // The dotted frame runs 3 px inside the edge: every other pixel black, starting at its corner.
    EXPECT_EQ(Pixels().At(13, 13), 0x000000U);
    EXPECT_EQ(Pixels().At(14, 13), kNormalFace);
    EXPECT_EQ(Pixels().At(15, 13), 0x000000U);
    EXPECT_EQ(Pixels().At(106, 26), 0x000000U);
    EXPECT_EQ(FaceOf(button), kNormalFace);

    drawn.PointerPressed(50, 15);
    EXPECT_EQ(Pixels().At(10, 20), kPressedBorder);
    EXPECT_EQ(Pixels().At(11, 20), kFocusBlue);

    drawn.SetFocused(false);
    EXPECT_EQ(Pixels().At(11, 20), kPressedFace);
    EXPECT_EQ(Pixels().At(13, 13), kPressedFace);
}

TEST_F(DrawnControlsTest, CaptionIsCentredInBlackAndClippedInsideTheBorder)
{
    toolkit::TButton& button = AddButton(10, 10, 0, "abcd");
    const DrawnButton drawn(button, Pixels(), text);
    drawn.Paint();
    ASSERT_EQ(text.calls.size(), 1U);
    const RecordingText::Call& call = text.calls.front();
    EXPECT_EQ(call.text, "abcd");
    EXPECT_EQ(call.x, 10 + (100 - 20) / 2);
    EXPECT_EQ(call.baseline, 10 + (20 + 8 - 2) / 2);
    EXPECT_EQ(call.color, 0x000000U);
    EXPECT_EQ(call.clip, (Rect{11, 11, 109, 29}));
}

TEST_F(DrawnControlsTest, PointerClicksOnlyWhenPressedAndReleasedInside)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Pixels(), text);

    drawn.PointerPressed(20, 15);
    EXPECT_TRUE(clicked.empty());
    drawn.PointerReleased(30, 25);
    EXPECT_EQ(clicked.size(), 1U);

    drawn.PointerPressed(20, 15);
    drawn.PointerMoved(150, 50);
    drawn.PointerReleased(150, 50);
    EXPECT_EQ(clicked.size(), 1U) << "released outside";

    drawn.PointerPressed(150, 50);
    drawn.PointerReleased(20, 15);
    EXPECT_EQ(clicked.size(), 1U) << "pressed outside";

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
    DrawnButton drawn(button, Pixels(), text);

    drawn.KeyPressed(Key::Space);
    drawn.KeyPressed(Key::Space);
    EXPECT_TRUE(clicked.empty());
    drawn.KeyReleased(Key::Space);
    drawn.KeyReleased(Key::Space);
    EXPECT_EQ(clicked.size(), 1U);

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
    DrawnButton drawn(button, Pixels(), text);
    drawn.SetFocused(true);
    drawn.KeyPressed(Key::Space);
    drawn.SetFocused(false);
    EXPECT_EQ(drawn.Look(), ButtonLook::Normal);
    drawn.KeyReleased(Key::Space);
    EXPECT_TRUE(clicked.empty());
}

// The window is shown only after the handler returns, so the released look must be drawn first.
TEST_F(DrawnControlsTest, TheReleasedLookIsPaintedBeforeTheClickHandlerRuns)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Pixels(), text);
    std::vector<Pixel> facesSeen;
    button.OnClick = [&](toolkit::TObject*) { facesSeen.push_back(FaceOf(button)); };

    drawn.PointerPressed(20, 15);
    drawn.PointerReleased(20, 15);
    drawn.PointerLeft();
    drawn.KeyPressed(Key::Space);
    drawn.KeyReleased(Key::Space);
    EXPECT_EQ(facesSeen, (std::vector<Pixel>{kHoverFace, kNormalFace}));
}

TEST_F(DrawnControlsTest, RepaintsOnlyWhenTheLookChanges)
{
    toolkit::TButton& button = AddButton(10, 10, 0);
    DrawnButton drawn(button, Pixels(), text);
    drawn.PointerMoved(20, 15);
    (void)Pixels().TakeDirty();

    drawn.PointerMoved(30, 16);
    drawn.PointerMoved(150, 50);
    (void)Pixels().TakeDirty();
    drawn.PointerMoved(160, 60);
    drawn.PointerLeft();
    drawn.SetFocused(false);
    EXPECT_TRUE(Pixels().TakeDirty().IsEmpty());

    drawn.PointerMoved(20, 15);
    EXPECT_EQ(Pixels().TakeDirty(), button.BoundsRect());
}

TEST_F(DrawnControlsTest, ButtonsFollowTabOrderAndTabWrapsTheFocus)
{
    toolkit::TButton& second = AddButton(10, 40, 1);
    toolkit::TButton& first = AddButton(10, 10, 0);
    // Not a button: left alone.
    (new toolkit::TControl(form))->SetParent(form); // NOLINT(cppcoreguidelines-owning-memory)
    DrawnControls controls(*form, text);

    ASSERT_EQ(controls.Buttons().size(), 2U);
    EXPECT_EQ(&controls.Buttons()[0]->Button(), &first);
    EXPECT_EQ(&controls.Buttons()[1]->Button(), &second);
    EXPECT_EQ(&controls.FocusedButton()->Button(), &first);
    EXPECT_TRUE(controls.Buttons()[0]->Focused());

    controls.KeyPressed(Key::Tab);
    EXPECT_EQ(&controls.FocusedButton()->Button(), &second);
    EXPECT_FALSE(controls.Buttons()[0]->Focused());
    EXPECT_TRUE(controls.Buttons()[1]->Focused());

    controls.KeyPressed(Key::Tab);
    EXPECT_EQ(&controls.FocusedButton()->Button(), &first);
}

TEST_F(DrawnControlsTest, TabWithOneButtonKeepsTheFocusAndAHeldSpace)
{
    AddButton(10, 10, 0);
    DrawnControls controls(*form, text);
    controls.KeyPressed(Key::Space);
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

    controls.KeyPressed(Key::Tab);
    controls.KeyPressed(Key::Enter);
    controls.PointerMoved(20, 15);
    controls.PointerPressed(20, 15);
    controls.PointerReleased(20, 15);
    EXPECT_EQ(clicked, (std::vector<toolkit::TButton*>{&second, &first}));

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
    DrawnControls controls(*form, text);
    const Pixel background = Pixels().Background();
    controls.PaintAll();
    EXPECT_EQ(FaceOf(first), kNormalFace);
    EXPECT_EQ(FaceOf(second), kNormalFace);
    EXPECT_EQ(Pixels().At(5, 5), background);

    controls.WindowFocusChanged(false);
    EXPECT_FALSE(controls.FocusedButton()->Focused());
    EXPECT_EQ(Pixels().At(11, 20), kNormalFace);

    controls.KeyPressed(Key::Tab);
    controls.WindowFocusChanged(true);
    EXPECT_FALSE(controls.Buttons()[0]->Focused());
    EXPECT_TRUE(controls.Buttons()[1]->Focused());
    EXPECT_EQ(Pixels().At(11, 50), kFocusBlue);
}

TEST_F(DrawnControlsTest, AFormWithoutButtonsIgnoresInput)
{
    DrawnControls controls(*form, text);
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
