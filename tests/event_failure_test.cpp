// SPDX-License-Identifier: MIT
// What an event's handler throws stops at the event: running out of memory loses only that
// event, with one warning, and any other error ends the program with its message and status 1.
#include "main_window_fixture.h"
#include "toolkit/drawn/drawn_controls.h"

#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using toolkit::DrawnControls;
using toolkit::Key;

struct Thrown {
    const char* name;
    void (*raise)();
    // The error the program ends with; empty when it goes on.
    const char* fatalMessage;
};

const Thrown kThrown[] = {
    {"OutOfMemory", [] { throw std::bad_alloc(); }, ""},
    {"Error", [] { throw std::runtime_error("the handler failed"); }, "the handler failed"},
    {"NonStandardException", [] { throw 42; }, "an unknown error stopped the program"},
};

void PrintTo(const Thrown& thrown, std::ostream* out)
{
    *out << thrown.name;
}

class EventFailureTest : public MainWindowTest, public testing::WithParamInterface<Thrown> {
protected:
    // A press of the button, as the window system hands it over.
    void PressEnter()
    {
        Peer().Deliver([](DrawnControls& controls) { controls.KeyPressed(Key::Enter); });
    }
};

TEST_P(EventFailureTest, ThrowingClickHandlerStopsAtTheEvent)
{
    Start();
    PressEnter();
    const Image picture = ClientArea();
    const toolkit::TNotifyEvent draw = form_->Button1->OnClick;
    form_->Button1->OnClick = [raise = GetParam().raise](toolkit::TObject*) { raise(); };

    PressEnter();

    const std::string fatal = GetParam().fatalMessage;
    if (fatal.empty()) {
        ASSERT_EQ(widgets_->Warnings().size(), 1U);
        EXPECT_NE(widgets_->Warnings()[0].find("out of memory"), std::string::npos)
            << widgets_->Warnings()[0];
        EXPECT_TRUE(widgets_->Errors().empty());
        EXPECT_FALSE(app_.Terminated());
        EXPECT_EQ(Differences(ClientArea(), picture), 0) << "the last picture is kept";
        // And the program goes on: a resize and a press after it work as ever.
        form_->Button1->OnClick = draw;
        Peer().Resize(700, 500);
        PressEnter();
        EXPECT_EQ(Differences(PaintAreaShown(), ExpectedPaintArea(700, 500)), 0);
        EXPECT_EQ(widgets_->Warnings().size(), 1U);
    } else {
        EXPECT_EQ(widgets_->Errors(), std::vector<std::string>{fatal});
        EXPECT_TRUE(widgets_->Warnings().empty());
        EXPECT_TRUE(app_.Terminated());
    }
    EXPECT_EQ(app_.ExitCode(), fatal.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Thrown, EventFailureTest, testing::ValuesIn(kThrown),
                         [](const testing::TestParamInfo<Thrown>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
