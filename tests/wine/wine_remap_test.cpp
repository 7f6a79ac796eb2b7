// SPDX-License-Identifier: MIT
// The Windows program's window under Wine unmapped and mapped again by another X client, as a
// window manager withdraws and restores it: the next press draws the exact picture of the size
// the window has then.
#include "loaded_main_window.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

struct Remap {
    const char* name;
    int width = 0; // 0: the size it had
    int height = 0;
};

void PrintTo(const Remap& remap, std::ostream* out)
{
    *out << remap.name;
}

class WineRemapTest : public RealWindowTest, public ::testing::WithParamInterface<Remap> {
protected:
    WineRemapTest() : RealWindowTest(Launch{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s}) {}

    static void SetUpTestSuite()
    {
        setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    }

    // The next test's Wine starts on its own X server.
    void TearDown() override
    {
        ProgramProcess stop({"wineserver", "-k"});
        stop.Wait(20s);
    }
};

TEST_P(WineRemapTest, PressAfterUnmapAndMapDrawsThePicture)
{
    Start();
    ASSERT_EQ(client_->Title(), LoadMainWindow().caption);
    const Remap remap = GetParam();
    const int width = remap.width > 0 ? remap.width : Layout().clientWidth;
    const int height = remap.height > 0 ? remap.height : Layout().clientHeight;
    client_->Unmap();
    if (remap.width > 0) {
        client_->Resize(width, height);
    }
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), 10s), 1);
    ClickButton();
    ExpectPicture(width, height);
    EXPECT_EQ(client_->Place().width, width);
    EXPECT_EQ(client_->Place().height, height);
}

INSTANTIATE_TEST_SUITE_P(Remaps, WineRemapTest,
                         ::testing::Values(Remap{"SameSize"},
                                           Remap{"ResizedWhileUnmapped", 1000, 700}),
                         [](const ::testing::TestParamInfo<Remap>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
