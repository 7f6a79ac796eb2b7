// SPDX-License-Identifier: MIT
// What only the Windows program under Wine has, in a real window on a private X server: its
// layout and picture at other DPIs than 96, and the message box of a description it cannot use.
// The scenarios that every launcher runs are the window suite's (tests/window).
#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "loaded_main_window.h"
#include "real_window_fixture.h"
#include "text_file.h"
#include "toolkit/application.h"
#include "toolkit/embedded_resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// Wine starts in seconds, but its first start in a test run can take much longer.
class WineWindowTest : public RealWindowTest {
protected:
    explicit WineWindowTest(std::string screen = Launch{}.screen)
        : RealWindowTest(Launch{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s, std::move(screen)})
    {}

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

// The program on a display of another DPI than 96, in a prefix of its own copied from the
// suite's, on a screen that holds its window at 200 %.
class WineDpiTest : public WineWindowTest, public ::testing::WithParamInterface<int> {
protected:
    WineDpiTest() : WineWindowTest("2560x1600x24") {}

    // Wine 8 takes the display's DPI from the user's desktop settings first (the machine's
    // font settings only where the user has none), when its server starts.
    void SetUp() override
    {
        std::filesystem::remove_all(prefix_); // a run that was killed may have left it
        std::filesystem::copy(BURNING_SHIP_WINE_PREFIX, prefix_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        ProgramProcess set({"wine", "reg", "add", R"(HKCU\Control Panel\Desktop)", "/v",
                            "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(GetParam()),
                            "/f"});
        ASSERT_EQ(set.Wait(30s), 0) << set.StandardError();
    }

    void TearDown() override
    {
        WineWindowTest::TearDown();
        // The killed server's processes may still be leaving the prefix: its end says they have.
        ProgramProcess ended({"wineserver", "-w"});
        ended.Wait(20s);
        setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
        std::filesystem::remove_all(prefix_);
    }

    // Device pixels for a logical length, to the nearest with halves up, as Windows rounds.
    [[nodiscard]] int Scaled(int logical) const
    {
        return (2 * logical * GetParam() + 96) / (2 * 96);
    }
    [[nodiscard]] Rect Scaled(const Rect& logical) const
    {
        return {Scaled(logical.left), Scaled(logical.top), Scaled(logical.right),
                Scaled(logical.bottom)};
    }
    // The logical pixel under the centre of a device pixel.
    [[nodiscard]] int Source(int device) const
    {
        return static_cast<int>(std::floor((device + 0.5) * 96.0 / GetParam()));
    }

    const std::string prefix_ =
        ::testing::TempDir() + "burning-ship-prefix-" + std::to_string(GetParam());
};

// Dark pixels: the caption's ink, not the face, the frame or the background.
Rect InkBounds(const Capture& capture, const Rect& within)
{
    Rect ink;
    for (int y = within.top; y < within.bottom; ++y) {
        for (int x = within.left; x < within.right; ++x) {
            const std::uint32_t pixel = capture.At(x, y);
            if ((pixel >> 16U & 0xFFU) < 0x80U && (pixel >> 8U & 0xFFU) < 0x80U &&
                (pixel & 0xFFU) < 0x80U) {
                ink = ink.Union({x, y, x + 1, y + 1});
            }
        }
    }
    return ink;
}

TEST_P(WineDpiTest, LaysOutAndDrawsAtTheDisplaysScale)
{
    Start();
    const MainLayout& layout = Layout();
    const WindowPlace place = client_->Place();
    // What follows reads the capture at the scaled places.
    ASSERT_EQ(place.width, Scaled(layout.clientWidth));
    ASSERT_EQ(place.height, Scaled(layout.clientHeight));
    const Rect client{0, 0, place.width, place.height};
    const Rect button = Scaled(layout.button);
    const toolkit::Point centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The caption's ink, inside the focus rectangle.
    const Rect caption{button.left + Scaled(6), button.top + Scaled(4), button.right - Scaled(6),
                       button.bottom - Scaled(4)};
    // The form's face around the button, its caption drawn: the same ink in two captures in a
    // row, so that a caption caught half drawn is not measured.
    Rect lastInk;
    const Capture face = client_->WaitFor(
        client,
        [&](const Capture& c) {
            const Rect ink = InkBounds(c, caption);
            const bool settled = c.At(0, 0) != 0 && !ink.IsEmpty() && ink == lastInk;
            lastInk = ink;
            return settled;
        },
        launch_.pictureTimeout);
    const std::uint32_t background = face.At(0, 0);
    EXPECT_NE(background, 0U) << "the form's face, not black";
    ASSERT_FALSE(button.IsEmpty());

    // The button's frame lies just inside its scaled bounds, the face just outside.
    const auto count = [&](const Rect& line, bool isBackground) {
        int matching = 0;
        for (int y = line.top; y < line.bottom; ++y) {
            for (int x = line.left; x < line.right; ++x) {
                matching += (face.At(x, y) == background) == isBackground ? 1 : 0;
            }
        }
        return matching;
    };
    const Rect outside{button.left - 1, button.top - 1, button.right + 1, button.bottom + 1};
    const Rect inner{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2};
    for (const Rect& edge : {Rect{outside.left, outside.top, outside.right, button.top},
                             Rect{outside.left, button.bottom, outside.right, outside.bottom},
                             Rect{outside.left, button.top, button.left, button.bottom},
                             Rect{button.right, button.top, outside.right, button.bottom}}) {
        EXPECT_EQ(count(edge, true), edge.Width() * edge.Height())
            << "the face just outside the button's edge at " << edge.left << ", " << edge.top;
    }
    for (const Rect& edge : {Rect{inner.left, button.top, inner.right, button.top + 1},
                             Rect{inner.left, button.bottom - 1, inner.right, button.bottom},
                             Rect{button.left, inner.top, button.left + 1, inner.bottom},
                             Rect{button.right - 1, inner.top, button.right, inner.bottom}}) {
        EXPECT_EQ(count(edge, false), edge.Width() * edge.Height())
            << "the frame along the button's edge at " << edge.left << ", " << edge.top;
    }
    // The caption's font follows the DPI: its ink fills the share of the button that it fills
    // at 96 (0.56 of its width, 0.52 of its height in Wine's Tahoma); a font left at 96 dpi would
    // fill a share smaller by the scale.
    const Rect ink = InkBounds(face, caption);
    EXPECT_NEAR(static_cast<double>(ink.Width()) / button.Width(), 0.56, 0.07);
    EXPECT_NEAR(static_cast<double>(ink.Height()) / button.Height(), 0.52, 0.07);

    client_->Click(centre.x, centre.y);
    const auto source = [this](int device) { return Source(device); };
    const auto expectPicture = [&](int clientWidth, int clientHeight) {
        // Two device pixels beyond the paint area's scaled bounds on each side: its edges too.
        const Rect around = Scaled(ShownPaintArea(clientWidth, clientHeight));
        const Rect device =
            Rect{around.left - 2, around.top - 2, around.right + 2, around.bottom + 2}.Intersect(
                {0, 0, client_->Place().width, client_->Place().height});
        const Image expected =
            ExpectedScaledPicture(device, clientWidth, clientHeight, source, background);
        const Capture shown = client_->WaitFor(
            device, [&](const Capture& c) { return Differences(c, expected) == 0; },
            launch_.pictureTimeout);
        EXPECT_EQ(Differences(shown, expected), 0)
            << "pixels differ at " << clientWidth << " x " << clientHeight;
    };
    expectPicture(layout.clientWidth, layout.clientHeight);

    // A device size that is no exact scale of a logical one, the button still inside: the
    // picture is the one of the logical size to the nearest, shown scaled.
    const int width = Scaled(900) + 1;
    const int height = Scaled(700) + 1;
    client_->Resize(width, height);
    const auto resized = std::chrono::steady_clock::now() + 10s;
    while (client_->Place().width != width && std::chrono::steady_clock::now() < resized) {
        std::this_thread::sleep_for(50ms);
    }
    client_->Click(centre.x, centre.y);
    const auto logical = [this](int device) {
        return (2 * device * 96 + GetParam()) / (2 * GetParam());
    };
    expectPicture(logical(width), logical(height));
}

INSTANTIATE_TEST_SUITE_P(Dpi, WineDpiTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param);
                         });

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
    const std::string trace = ReadTextFile(log);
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
