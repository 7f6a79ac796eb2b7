// SPDX-License-Identifier: MIT
// The form's routing of raw mouse and keys, as the drawn controls hand them over: who sees each
// event, the hold of the mouse from press to release, the wheel's whole notches, and the context
// menu by right button and Menu key.
#include "backends/memory/memory_widget_set.h"
#include "support/input_form.h"
#include "toolkit/application.h"
#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/form_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace toolkit;
using test_support::TInputForm;
using Log = std::vector<std::string>;

class InputRoutingTest : public ::testing::Test {
protected:
    InputRoutingTest()
    {
        LoadForm(*form_, TInputForm::Published(), test_support::kInputFormDescription, "TINPUT");
        form_->Show();
    }

    MemoryFormPeer& Peer() { return dynamic_cast<MemoryFormPeer&>(*form_->Peer()); }
    // One event of the window system, as the back end delivers it.
    void Deliver(const std::function<void(DrawnControls&)>& event) { Peer().Deliver(event); }
    void Key(TKey key, TShiftState shift = {})
    {
        Deliver([&](DrawnControls& c) {
            c.KeyDown(key, shift);
            c.KeyUp(key, shift);
        });
    }
    // What the handlers saw since the last call.
    Log Take() { return std::exchange(form_->log, {}); }

    TApplication app_{std::make_unique<MemoryWidgetSet>()};
    TInputForm* form_ = new TInputForm(&app_); // NOLINT: app_ owns it
};

TEST_F(InputRoutingTest, KeyPreviewTakesKeysBeforeTheFocusedButton)
{
    // The form takes Left and '+': the button sees neither; Space and Enter still press it.
    Key(vkLeft);
    Deliver([](DrawnControls& c) { c.CharTyped('+'); });
    EXPECT_EQ(Take(), (Log{"key 37", "char +"}));
    Key(vkSpace);
    Key(vkReturn);
    Key('S', ssCtrl);
    EXPECT_EQ(Take(), (Log{"key 32", "click", "key 13", "click", "key 83^"}));

    // A form that takes Space keeps it from the button, press and release.
    form_->takenKeys.push_back(vkSpace);
    Key(vkSpace);
    EXPECT_EQ(Take(), (Log{"key 32"}));
    EXPECT_EQ(Peer().Controls().FocusedButton()->Look(), ButtonLook::Normal);

    // Without KeyPreview the focused button has the keys to itself.
    form_->SetKeyPreview(false);
    Key(vkLeft);
    Key(vkSpace);
    Deliver([](DrawnControls& c) { c.CharTyped('+'); });
    EXPECT_EQ(Take(), (Log{"click"}));
}

TEST_F(InputRoutingTest, ThePressingControlHoldsTheMouseUntilTheLastRelease)
{
    // Pressed on the paint box, dragged over the button and released there: the paint box gets
    // every move and both releases in its own pixels, and the button does not click.
    Deliver([](DrawnControls& c) {
        c.MouseDown(mbLeft, ssLeft, 20, 10);
        c.MouseMove(ssLeft, 40, 180);
        c.MouseDown(mbMiddle, ssLeft | ssMiddle, 40, 180);
        c.MouseUp(mbLeft, ssMiddle, 41, 181);
        c.MouseMove(ssMiddle, -5, 300);
        c.MouseUp(mbMiddle, {}, -5, 300);
    });
    EXPECT_EQ(Take(), (Log{"down L 4,2", "move 24,172", "down M 24,172", "up L 25,173",
                           "move -21,292", "up M -21,292"}));
    EXPECT_EQ(form_->MouseCapture(), nullptr);

    // Free again: moves go where the pointer is; a press on the button holds nothing of ours.
    Deliver([](DrawnControls& c) {
        c.MouseMove({}, 50, 180);
        c.MouseMove({}, 17, 9);
        c.MouseDown(mbLeft, ssLeft, 50, 180);
        c.MouseMove(ssLeft, 17, 9);
        c.MouseUp(mbLeft, {}, 50, 180);
    });
    EXPECT_EQ(Take(), (Log{"move 1,1", "click"}));
}

TEST_F(InputRoutingTest, TheWheelReachesTheHandlerInWholeNotches)
{
    struct Case {
        const char* what;
        std::vector<int> deltas;
        Log seen;
    };
    const Case cases[] = {
        {"three thirds of a notch", {40, 40, 40}, {"wheel 120 5,6"}},
        {"one notch towards the user", {-120}, {"wheel -120 5,6"}},
        {"two notches at once", {240}, {"wheel 240 5,6"}},
        {"a part left for the next turn", {100, 100, 40}, {"wheel 120 5,6", "wheel 120 5,6"}},
        {"a turn back forgets the part", {80, -120}, {"wheel -120 5,6"}},
        {"less than a notch", {119}, {}},
    };
    for (const Case& c : cases) {
        // Each case on a control of its own, so that no part notch carries over.
        auto* box = new TPaintBox(form_); // NOLINT(cppcoreguidelines-owning-memory)
        box->SetParent(form_);
        box->SetBounds(16, 8, 200, 150);
        box->OnMouseWheel = form_->PaintBox1->OnMouseWheel;
        Deliver([&](DrawnControls& controls) {
            for (const int delta : c.deltas) {
                controls.MouseWheel({}, delta, 21, 14);
            }
        });
        EXPECT_EQ(Take(), c.seen) << c.what;
        delete box; // NOLINT(cppcoreguidelines-owning-memory)
    }
}

TEST_F(InputRoutingTest, RightButtonAndMenuKeyPopTheMenuAndItsChoiceClicks)
{
    // Chosen: the first item. The right button's press pops the paint box's menu where it is.
    Peer().AnswerPopupMenus(0);
    Deliver([](DrawnControls& c) {
        c.MouseDown(mbRight, ssRight, 30, 40);
        c.MouseUp(mbRight, {}, 30, 40);
    });
    EXPECT_EQ(Take(), (Log{"down R 14,32", "menu ZoomIn"}));
    ASSERT_EQ(Peer().PopupRequests().size(), 1U);
    const PopupRequest& request = Peer().PopupRequests().back();
    EXPECT_EQ(request.menu, form_->PopupMenu1);
    EXPECT_EQ(request.at.x, 30);
    EXPECT_EQ(request.at.y, 40);
    EXPECT_EQ(request.captions, (std::vector<std::string>{"Zoom in", "-", "Save"}));
    EXPECT_EQ(form_->PopupMenu1->PopupComponent(), form_->PaintBox1);
    // The menu took the mouse: the release went to it, and nothing is held.
    EXPECT_EQ(form_->MouseCapture(), nullptr);

    // A separator, a disabled item and a dismissed menu click nothing.
    for (const std::optional<std::size_t> choice : {std::optional<std::size_t>(1), {2}, {}}) {
        Peer().AnswerPopupMenus(choice);
        Deliver([](DrawnControls& c) { c.MouseDown(mbRight, ssRight, 30, 40); });
        EXPECT_EQ(Take(), (Log{"down R 14,32"}));
    }

    // Where no control has a menu, the form's; the Menu key, its own at the focused button's
    // centre; and Shift+F10 as the Menu key.
    Peer().AnswerPopupMenus(0);
    Deliver([](DrawnControls& c) { c.MouseDown(mbRight, ssRight, 200, 180); });
    EXPECT_EQ(Peer().PopupRequests().back().menu, form_->FindComponent("FormMenu"));
    Key(vkApps);
    Key(vkF10, ssShift);
    EXPECT_EQ(Take(), (Log{"menu Other", "key 93", "menu Other", "key 121", "menu Other"}));
    EXPECT_EQ(Peer().PopupRequests().back().at.x, 16 + 40);
    EXPECT_EQ(Peer().PopupRequests().back().at.y, 170 + 10);
    // A handler that takes the Menu key keeps the menu shut.
    const std::size_t shown = Peer().PopupRequests().size();
    form_->takenKeys.push_back(vkApps);
    Key(vkApps);
    EXPECT_EQ(Peer().PopupRequests().size(), shown);
}

TEST_F(InputRoutingTest, ALabelShowsItsNewCaptionAtOnce)
{
    const Rect label = form_->Label1->BoundsRect();
    form_->ClientSurface().Fill(label, 0x123456);
    (void)form_->ClientSurface().TakeDirty();
    const int presents = Peer().PresentCount();
    Deliver([this](DrawnControls&) { form_->Label1->SetCaption("zoom 2x"); });
    // The null text leaves no ink: the label is the background again, and it was shown.
    EXPECT_EQ(form_->ClientSurface().At(label.left, label.top),
              form_->ClientSurface().Background());
    EXPECT_EQ(form_->ClientSurface().At(label.right - 1, label.bottom - 1),
              form_->ClientSurface().Background());
    EXPECT_EQ(Peer().PresentCount(), presents + 1);
}

} // namespace
