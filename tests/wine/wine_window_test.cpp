// SPDX-License-Identifier: MIT
// The Windows program under Wine, in a real window on a private X server, driven with real input
// and compared pixel for pixel with the picture the in-memory back end draws.
#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "covering_window.h"
#include "loaded_main_window.h"
#include "real_window_fixture.h"
#include "toolkit/application.h"
#include "toolkit/embedded_resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// Wine starts in seconds, but its first start in a test run can take much longer.
class WineWindowTest : public RealWindowTest {
protected:
    WineWindowTest() : RealWindowTest(Launch{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s}) {}

    static void SetUpTestSuite()
    {
        setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    }

    // Ends whatever the program left running in the prefix, so that the next test's Wine
    // starts on its own X server.
    void TearDown() override
    {
        ProgramProcess stop({"wineserver", "-k"});
        stop.Wait(20s);
    }

    // Starts the program and waits until its one window shows with the form's caption.
    void Start()
    {
        RealWindowTest::Start();
        ASSERT_EQ(client_->Title(), LoadMainWindow().caption);
    }
};

// Without a window manager, Wine's X window is the client area; the frame Wine would draw
// around it puts the client a few pixels right of and below the outer frame's place.
TEST_F(WineWindowTest, OpensAtItsPlaceWithItsClientSize)
{
    Start();
    const LoadedMainWindow loaded = LoadMainWindow();
    const WindowPlace place = client_->Place();
    EXPECT_EQ(place.width, loaded.clientWidth);
    EXPECT_EQ(place.height, loaded.clientHeight);
    EXPECT_GT(place.x, loaded.left);
    EXPECT_LE(place.x, loaded.left + 12) << "a left border, not a default position";
    EXPECT_GT(place.y, loaded.top + 12);
    EXPECT_LE(place.y, loaded.top + 48) << "a caption and a border, not a default position";
}

TEST_F(WineWindowTest, ClickDrawsThePictureExactly)
{
    Start();
    // Wine shows the window before its first paint: wait for the form's face.
    const Rect area = Layout().paintArea;
    const int middleX = area.Width() / 2;
    const int middleY = area.Height() / 2;
    const Capture background = client_->WaitFor(
        area, [&](const Capture& c) { return c.At(middleX, middleY) != 0; },
        launch_.pictureTimeout);
    EXPECT_NE(background.At(middleX, middleY), 0U) << "the form's face, not black";
    EXPECT_EQ(background.At(0, 0), background.At(middleX, middleY))
        << "one colour before the click";
    ClickButton();
    ExpectPicture();
}

// The button holds the keyboard focus from the start: keys press it as in a dialog box.
struct Keys {
    const char* name;
    std::vector<const char*> keys;
};

void PrintTo(const Keys& keys, std::ostream* out)
{
    *out << keys.name;
}

class WineKeyTest : public WineWindowTest, public ::testing::WithParamInterface<Keys> {};

TEST_P(WineKeyTest, KeysPressTheFocusedButton)
{
    Start();
    client_->MovePointer(600, 300); // keys go to the window under the pointer without a manager
    for (const char* key : GetParam().keys) {
        client_->PressKey(key);
    }
    ExpectPicture();
}

INSTANTIATE_TEST_SUITE_P(Keys, WineKeyTest,
                         ::testing::Values(Keys{"Space", {"space"}}, Keys{"Enter", {"Return"}},
                                           Keys{"TabKeepsTheFocus", {"Tab", "space"}}),
                         [](const ::testing::TestParamInfo<Keys>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(WineWindowTest, PictureStaysThroughCoveringAndUnmapping)
{
    Start();
    ClickButton();
    ExpectPicture();
    const WindowPlace place = client_->Place();
    {
        const CoveringWindow cover(Rect{100, 100, 500, 400}.Offset(place.x, place.y));
    }
    ExpectPicture();
    client_->Unmap();
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), 10s), 1);
    ExpectPicture();
}

TEST_F(WineWindowTest, ResizeKeepsThePictureAndTheNextClickFollowsTheNewSize)
{
    Start();
    ClickButton();
    ExpectPicture();
    client_->Resize(1000, 700);
    ExpectPicture(); // the old picture, still in place
    ClickButton();
    ExpectPicture(1000, 700);
    EXPECT_EQ(client_->Place().width, 1000);
    EXPECT_EQ(client_->Place().height, 700);
}

TEST_F(WineWindowTest, CloseRequestEndsWithStatusZero)
{
    Start();
    ClickButton();
    ExpectPicture();
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

TEST_F(WineWindowTest, BurstOfClicksEndsWithTheExactPicture)
{
    Start();
    for (int click = 0; click < 50; ++click) {
        ClickButton();
    }
    ExpectPicture();
    EXPECT_FALSE(program_->Wait(0s).has_value()) << "still running after the burst";
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

// The request comes while the click's drawing runs; it is honoured when the drawing ends.
TEST_F(WineWindowTest, CloseDuringADrawingEndsWithStatusZero)
{
    Start();
    ClickButton();
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

// A description that the program cannot use: the .exe is copied with bytes of its resources
// replaced, and the message must be the one the program gives on Linux for the same text.
struct BrokenDescription {
    const char* name;
    std::string find;
    std::string replace;
    bool renamesTheResource; // else the patch is to the description's text
};

void PrintTo(const BrokenDescription& broken, std::ostream* out)
{
    *out << broken.name;
}

std::string Utf16(std::string_view ascii)
{
    std::string wide;
    for (const char c : ascii) {
        wide += {c, '\0'};
    }
    return wide;
}

// The .exe with the one occurrence of find replaced.
std::string PatchedProgram(const BrokenDescription& broken)
{
    std::ifstream in(BURNING_SHIP_WINDOWS_EXE, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find(broken.find);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(broken.find, at + 1), std::string::npos) << "found once only";
    bytes.replace(at, broken.find.size(), broken.replace);
    std::string path = ::testing::TempDir() + "burning-ship-" + broken.name + ".exe";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// What the program shows for this description on Linux; nullopt: no description at all.
std::string LinuxMessage(std::optional<std::string> description)
{
    toolkit::RequireDerivedFormResource = true; // as the program's main() sets it
    auto widgets = std::make_unique<toolkit::MemoryWidgetSet>();
    toolkit::MemoryWidgetSet& memory = *widgets;
    memory.SetResource("TFORM1", std::move(description));
    toolkit::TApplication application(std::move(widgets));
    TForm1* form = nullptr;
    application.CreateForm(form);
    return memory.Errors().empty() ? std::string() : memory.Errors().front();
}

std::string Patched(std::string text, const BrokenDescription& broken)
{
    return text.replace(text.find(broken.find), broken.find.size(), broken.replace);
}

class WineDescriptionTest : public WineWindowTest,
                            public ::testing::WithParamInterface<BrokenDescription> {};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wine's window trace logs each text it gives a window, the message box's text among them:
// that is how the test reads what the box says.
TEST_P(WineDescriptionTest, ShowsTheLinuxMessageInABoxAndEndsWithStatusOne)
{
    const BrokenDescription& broken = GetParam();
    const std::string description(*toolkit::FindEmbeddedResource("TFORM1"));
    const std::string expected = LinuxMessage(
        broken.renamesTheResource ? std::nullopt
                                  : std::optional<std::string>(Patched(description, broken)));
    ASSERT_FALSE(expected.empty());

    const std::string log = ::testing::TempDir() + "burning-ship-" + broken.name + ".log";
    const std::string program = PatchedProgram(broken);
    StartCommand({"sh", "-c", R"(WINEDEBUG=-all,trace+win exec wine "$0" 2>"$1")", program, log});
    ASSERT_EQ(client_->Title(), BURNING_SHIP_NAME) << "the message box";
    const WindowPlace box = client_->Place();
    client_->MovePointer(box.width / 2, box.height / 2); // keys go to the window under the pointer
    client_->PressKey("Return");
    EXPECT_EQ(program_->Wait(20s), 1);
    const std::string trace = ReadFile(log);
    EXPECT_NE(trace.find("set_window_text L\"" + expected + "\""), std::string::npos)
        << "expected: " << expected;
    std::filesystem::remove(program);
    std::filesystem::remove(log);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, WineDescriptionTest,
                         ::testing::Values(BrokenDescription{"Missing", Utf16("TFORM1"),
                                                             Utf16("TFORM9"), true},
                                           BrokenDescription{"Malformed", "ClientWidth = 864",
                                                             "ClientWidth = 8@4", false}),
                         [](const ::testing::TestParamInfo<BrokenDescription>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
