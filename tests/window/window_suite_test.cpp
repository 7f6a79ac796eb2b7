// SPDX-License-Identifier: MIT
// The real program in a real window, driven with real input and compared pixel for pixel with
// the picture the in-memory back end draws: one set of scenarios for each way the build can
// launch it (the X11 or the Qt program on a private Xvfb, the Qt program on a headless weston,
// the Windows program under Wine). Each launcher skips, with its reason, what its platform gives
// a test no way to do.
#include "covering_window.h"
#include "explorer_model.h"
#include "loaded_main_window.h"
#include "real_window_fixture.h"
#include "window_manager.h"
#ifdef BURNING_SHIP_WESTON
#include "toolkit/application.h"
#include "weston_session.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

enum class Platform { Xvfb, Wine, Weston };

// What a scenario needs of the platform besides a press of the button.
enum class Need {
    Pointer,   // clicks and holds from another client, at a place
    Keys,      // keys from another client
    Windowing, // another client covers, unmaps, resizes, focuses and closes the window
};

struct Launcher {
    const char* name;
    Platform platform;
    Launch launch;
    // QT_QPA_PLATFORM for the Qt program; nullptr: none, the program's own choice.
    const char* qpaPlatform = nullptr;
    // Arguments that the program takes and must not let move or resize its window.
    std::vector<std::string> ignoredArguments = {};
    // The face's colour before the first press, where the platform's style fixes it.
    std::optional<std::uint32_t> face = std::nullopt;
    // Why the platform cannot do what each need asks; nullptr where it can.
    const char* noInput = nullptr;
    const char* noWindowing = nullptr;
};

void PrintTo(const Launcher& launcher, std::ostream* out)
{
    *out << launcher.name;
}

#ifdef BURNING_SHIP_X11_PROGRAM
const Launcher kX11OnXvfb{"X11OnXvfb",
                          Platform::Xvfb,
                          Launch{{BURNING_SHIP_PROGRAM}},
                          nullptr,
                          {"--geometry", "10x10", "-display", ":0"},
                          0xF0F0F0U};
#endif
#ifdef BURNING_SHIP_QT_PROGRAM
const Launcher kQtOnXvfb{"QtOnXvfb",
                         Platform::Xvfb,
                         Launch{{BURNING_SHIP_PROGRAM}},
                         "xcb",
                         {"--geometry", "10x10", "-display", ":0"},
                         0xF0F0F0U};
#endif
#ifdef BURNING_SHIP_WESTON
constexpr const char* kWaylandInput =
    "weston's headless back end has no seat that another client drives: the press goes through "
    "AT-SPI";
constexpr const char* kWaylandWindowing =
    "on Wayland only the compositor covers, unmaps, resizes, focuses and closes a client's window";
// The program's own choice of platform, with no X display to fall back on, and Wayland forced.
const Launcher kQtOnWeston{
    "QtOnWeston",  Platform::Weston, Launch{{BURNING_SHIP_PROGRAM}}, nullptr, {}, std::nullopt,
    kWaylandInput, kWaylandWindowing};
const Launcher kQtOnWestonForced{"QtOnWestonForced",
                                 Platform::Weston,
                                 Launch{{BURNING_SHIP_PROGRAM}},
                                 "wayland",
                                 {},
                                 std::nullopt,
                                 kWaylandInput,
                                 kWaylandWindowing};
#endif
#ifdef BURNING_SHIP_WINDOWS_EXE
// Wine starts in seconds, but its first start in a test run can take much longer.
const Launcher kWine{"Wine", Platform::Wine, Launch{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s}};
#endif

// The program launched as the parameter says, in a window that the tests drive on its platform.
class LaunchedWindowTest : public RealWindowTest {
protected:
    explicit LaunchedWindowTest(const Launcher& launcher)
        : RealWindowTest(launcher.launch), launcher_(launcher)
    {}

    void SetUp() override
    {
#ifdef BURNING_SHIP_WINDOWS_EXE
        if (launcher_.platform == Platform::Wine) {
            setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
            setenv("WINEDEBUG", "-all", 1);
            setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        }
#endif
    }

    // Under Wine, ends whatever the program left running in the prefix, so that the next test's
    // Wine starts on its own X server.
    void TearDown() override
    {
        if (launcher_.platform == Platform::Wine) {
            ProgramProcess stop({"wineserver", "-k"});
            stop.Wait(20s);
        }
    }

    // Why the platform cannot do what the scenario needs; nullptr where it can.
    [[nodiscard]] const char* Cannot(Need need) const
    {
        return need == Need::Windowing ? launcher_.noWindowing : launcher_.noInput;
    }

    // Starts the program, these arguments after the launcher's command, and waits until its one
    // window shows with the form's caption.
    void Start(const std::vector<std::string>& arguments = {})
    {
        if (launcher_.qpaPlatform != nullptr) {
            setenv("QT_QPA_PLATFORM", launcher_.qpaPlatform, 1);
        } else {
            unsetenv("QT_QPA_PLATFORM");
        }
#ifdef BURNING_SHIP_WESTON
        if (launcher_.platform == Platform::Weston) {
            weston_ = std::make_unique<WestonSession>();
            ASSERT_FALSE(weston_->Failure()) << *weston_->Failure();
            const std::optional<std::string> failure = weston_->EnableAccessibility();
            ASSERT_FALSE(failure) << *failure;
            std::vector<std::string> command = launcher_.launch.command;
            command.insert(command.end(), arguments.begin(), arguments.end());
            program_ = std::make_unique<ProgramProcess>(std::move(command));
            window_ = WestonSession::WaitForWindow(*program_, launcher_.launch.windowTimeout);
            ASSERT_TRUE(window_) << "no window on the compositor: " << WestonSession::SceneGraph()
                                 << (program_->Wait(0ms) ? program_->StandardError() : "");
            return;
        }
#endif
        RealWindowTest::Start(arguments);
        ASSERT_EQ(client_->Title(), LoadMainWindow().caption);
    }

    // The client area on the screen.
    [[nodiscard]] WindowPlace Place() const
    {
        if (launcher_.platform != Platform::Weston) {
            return client_->Place();
        }
#ifdef BURNING_SHIP_WESTON
        if (window_) {
            const Rect& opaque = window_->opaque;
            return {opaque.left, opaque.top, opaque.Width(), opaque.Height()};
        }
#endif
        return {};
    }

    void ClickButton()
    {
#ifdef BURNING_SHIP_WESTON
        if (launcher_.platform == Platform::Weston) {
            const std::optional<std::string> failure = WestonSession::Press(program_->Pid());
            EXPECT_FALSE(failure) << *failure;
            return;
        }
#endif
        RealWindowTest::ClickButton();
    }

    // What the screen shows of the client area, until the check passes or the timeout ends.
    [[nodiscard]] Capture WaitForShown(const Rect& rect,
                                       const std::function<bool(const Capture&)>& check) const
    {
        if (launcher_.platform != Platform::Weston) {
            return client_->WaitFor(rect, check, launch_.pictureTimeout);
        }
        Capture shown;
#ifdef BURNING_SHIP_WESTON
        const WindowPlace place = Place();
        const Rect onScreen = rect.Offset(place.x, place.y);
        const auto deadline = std::chrono::steady_clock::now() + launch_.pictureTimeout;
        for (;;) {
            const Image screen = weston_->Screenshot();
            shown = Rect{0, 0, screen.width, screen.height}.Intersect(onScreen) == onScreen
                        ? Crop(screen, onScreen)
                        : Capture{};
            if ((!shown.IsEmpty() && check(shown)) || std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
#endif
        return shown;
    }

    // Waits until the paint area shows the picture that a press makes at this client size.
    void ExpectPicture(int clientWidth, int clientHeight)
    {
        const Rect shown = ShownPaintArea(clientWidth, clientHeight);
        const Image expected = ExpectedPaintArea(clientWidth, clientHeight);
        const Capture grabbed =
            WaitForShown(shown, [&](const Capture& c) { return Differences(c, expected) == 0; });
        EXPECT_FALSE(grabbed.IsEmpty()) << "the paint area is not on the screen";
        EXPECT_EQ(Differences(grabbed, expected), 0)
            << "pixels differ at " << clientWidth << " x " << clientHeight;
    }
    void ExpectPicture()
    {
        ExpectPicture(Layout().clientWidth, Layout().clientHeight);
    }

    // Waits until the paint area shows the form's face, one colour and not the black of a window
    // not yet drawn, as before the first press: a user presses once the window shows.
    void ExpectFace()
    {
        const Rect area = Layout().paintArea;
        const int middleX = area.Width() / 2;
        const int middleY = area.Height() / 2;
        const auto face = [&](const Capture& c) {
            return !c.IsEmpty() && c.At(middleX, middleY) != 0 &&
                   c.At(0, 0) == c.At(middleX, middleY) &&
                   (!launcher_.face || c.At(0, 0) == *launcher_.face);
        };
        EXPECT_TRUE(face(WaitForShown(area, face))) << "the window does not show its face";
    }

    // Resizes the window as another client does; on Xvfb the press follows once the program has
    // taken the new size, as a user's would. Wine's window takes it before the program hears of it.
    void Resize(int width, int height)
    {
        client_->Resize(width, height);
        if (launcher_.platform == Platform::Xvfb) {
            ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout, {width - 1, height - 1}));
        }
    }

    // Asks the program to close, as a window manager's close button does.
    void RequestClose()
    {
        client_->RequestClose();
    }

    const Launcher& launcher_;
#ifdef BURNING_SHIP_WESTON
    std::unique_ptr<WestonSession> weston_;
    std::optional<PlacedWindow> window_;
#endif
};

class WindowSuite : public ::testing::WithParamInterface<Launcher>, public LaunchedWindowTest {
protected:
    WindowSuite() : LaunchedWindowTest(GetParam()) {}

    // Starts the program and raises the button's view to the most steps there are, 30 doubled 16
    // times, by keys where the pointer rests; the drawing has run a second when this returns.
    void StartASlowView()
    {
        Start();
        ExpectFace();
        client_->MovePointer(Layout().paintArea.left + 300, Layout().paintArea.top + 300);
        for (int press = 0; press < 16; ++press) {
            client_->PressKey("bracketright");
        }
        std::this_thread::sleep_for(1s);
    }
};

// The one check of the real window against the window its description makes.
TEST_P(WindowSuite, OpensAtItsPlaceWithItsClientSizeWhateverTheArguments)
{
    Start(launcher_.ignoredArguments);
    const LoadedMainWindow loaded = LoadMainWindow();
    const WindowPlace place = Place();
    EXPECT_EQ(place.width, loaded.clientWidth);
    EXPECT_EQ(place.height, loaded.clientHeight);
    switch (launcher_.platform) {
    case Platform::Xvfb:
        EXPECT_EQ(place.x, loaded.left);
        EXPECT_EQ(place.y, loaded.top);
        EXPECT_EQ(client_->ClassHint(), BURNING_SHIP_CLASS_HINT);
        break;
    case Platform::Wine:
        // Without a window manager, Wine's X window is the client area; the frame Wine would
        // draw around it puts the client a few pixels right of and below the outer frame's place.
        EXPECT_GT(place.x, loaded.left);
        EXPECT_LE(place.x, loaded.left + 12) << "a left border, not a default position";
        EXPECT_GT(place.y, loaded.top + 12);
        EXPECT_LE(place.y, loaded.top + 48) << "a caption and a border, not a default position";
        break;
    case Platform::Weston:
#ifdef BURNING_SHIP_WESTON
        // The shell places the window itself; the compositor names it by title and application.
        ASSERT_TRUE(window_);
        EXPECT_EQ(window_->label, "top-level window '" + loaded.caption + "' of " +
                                      std::string(toolkit::TApplication::Identity().appId));
#endif
        break;
    }
}

TEST_P(WindowSuite, PressDrawsThePictureExactly)
{
    Start();
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

TEST_P(WindowSuite, PictureStaysThroughCoveringAndUnmapping)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    ClickButton();
    ExpectPicture();
    const WindowPlace place = Place();
    {
        const CoveringWindow cover(Rect{100, 100, 500, 400}.Offset(place.x, place.y));
    }
    ExpectPicture();
    client_->Unmap();
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), launch_.windowTimeout), 1);
    ExpectPicture();
}

TEST_P(WindowSuite, ResizeKeepsThePictureAndTheNextClickFollowsTheNewSize)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    ClickButton();
    ExpectPicture();
    Resize(1000, 700);
    ExpectPicture(); // the old picture, still in place
    ClickButton();
    ExpectPicture(1000, 700);
    EXPECT_EQ(Place().width, 1000);
    EXPECT_EQ(Place().height, 700);
}

// The pointer's press goes to the window under it, whichever window has the keyboard focus.
TEST_P(WindowSuite, PressWhileAnotherWindowHasTheFocusDrawsThePicture)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    WindowWatcher watcher;
    ASSERT_TRUE(watcher.FocusOwnWindow({0, 0, 100, 100}, kWindowTimeout));
    ClickButton();
    ExpectPicture();
}

TEST_P(WindowSuite, CloseRequestAfterThePictureEndsWithStatusZero)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    ClickButton();
    ExpectPicture();
    RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

// The request comes while the click's drawing runs; it is honoured when the drawing ends.
TEST_P(WindowSuite, CloseDuringADrawingEndsWithStatusZero)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    ClickButton();
    RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

TEST_P(WindowSuite, BurstOfClicksEndsWithTheExactPicture)
{
    if (const char* reason = Cannot(Need::Pointer)) {
        GTEST_SKIP() << reason;
    }
    Start();
    for (int click = 0; click < 50; ++click) {
        ClickButton();
    }
    ExpectPicture();
    EXPECT_TRUE(Running()) << "still running after the burst";
    RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

// The most steps there are (30 doubled 16 times reaches the cap of 2^20) over the button's view,
// whose black interior then takes minutes: the window still answers, and Home abandons the
// drawing for the button's picture with nothing of the deep one left.
TEST_P(WindowSuite, SlowViewKeepsAnsweringAndANewActionAbandonsIt)
{
    if (const char* reason = Cannot(Need::Keys)) {
        GTEST_SKIP() << reason;
    }
    StartASlowView();
    ASSERT_TRUE(Running());
    client_->PressKey("Home");
    ExpectPicture();
}

TEST_P(WindowSuite, CloseDuringASlowViewEndsWithStatusZero)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    StartASlowView();
    RequestClose();
    EXPECT_EQ(program_->Wait(20s), 0);
}

std::string LauncherName(const ::testing::TestParamInfo<Launcher>& launcher)
{
    return launcher.param.name;
}

// The button holds the keyboard focus from the start: keys press it as in a dialog box, wherever
// the keys reach the program.
struct KeysCase {
    const char* name;
    // Where the pointer rests, in client coordinates: keys follow it without a window manager.
    toolkit::Point pointer;
    // The X focus set on the top-level, as a window manager sets it.
    bool focusLikeAManager;
    std::vector<const char*> keys;
};

void PrintTo(const KeysCase& keysCase, std::ostream* out)
{
    *out << keysCase.name;
}

// The controls reach (833, 670) of the 864 x 687 client area; beyond them is the top-level alone.
const KeysCase kKeys[] = {
    {"SpaceOverTheControls", {600, 300}, false, {"space"}},
    {"EnterOverTheControls", {600, 300}, false, {"Return"}},
    {"TabKeepsTheFocusOverTheControls", {600, 300}, false, {"Tab", "space"}},
    {"SpaceBesideTheControls", {850, 680}, false, {"space"}},
    {"EnterBesideTheControls", {850, 680}, false, {"Return"}},
    {"TabKeepsTheFocusBesideTheControls", {850, 680}, false, {"Tab", "space"}},
    {"FocusedTopLevel", {1270, 1010}, true, {"space"}},
};

class KeysSuite : public ::testing::WithParamInterface<std::tuple<Launcher, KeysCase>>,
                  public LaunchedWindowTest {
protected:
    KeysSuite() : LaunchedWindowTest(std::get<0>(GetParam())) {}
};

TEST_P(KeysSuite, KeysPressTheFocusedButton)
{
    if (const char* reason = Cannot(Need::Keys)) {
        GTEST_SKIP() << reason;
    }
    const KeysCase& keysCase = std::get<1>(GetParam());
    Start();
    if (keysCase.focusLikeAManager) {
        client_->Focus();
    }
    client_->MovePointer(keysCase.pointer.x, keysCase.pointer.y);
    for (const char* key : keysCase.keys) {
        client_->PressKey(key);
    }
    ExpectPicture();
}

std::string KeysName(const ::testing::TestParamInfo<std::tuple<Launcher, KeysCase>>& param)
{
    return std::get<1>(param.param).name;
}

// The explorer's inputs as a user gives them, on the real window: each sequence ends in the
// picture of the view that the rules give, worked out by the tests' own model.
class ExplorerSuite
    : public ::testing::WithParamInterface<std::tuple<Launcher, explorer_model::Sequence>>,
      public LaunchedWindowTest {
protected:
    ExplorerSuite() : LaunchedWindowTest(std::get<0>(GetParam())) {}

    // The action at the paint-area pixels it names; keys go where the pointer rests.
    void Perform(const explorer_model::Action& action)
    {
        using explorer_model::Action;
        const Rect area = Layout().paintArea;
        const auto at = [&](int x, int y) { return toolkit::Point{area.left + x, area.top + y}; };
        switch (action.kind) {
        case Action::Wheel:
            client_->Turn(action.a, at(action.b, action.c).x, at(action.b, action.c).y);
            break;
        case Action::Drag:
            client_->Drag(at(action.a, action.b), at(action.c, action.d));
            break;
        case Action::Key:
            client_->PressKey(KeyName(action.a));
            break;
        case Action::Char:
            client_->PressKey(action.a == '+'   ? "KP_Add"
                              : action.a == '-' ? "KP_Subtract"
                              : action.a == ']' ? "bracketright"
                                                : "bracketleft");
            break;
        case Action::Menu: {
            // Opened by the mouse, the menu has no item chosen: the first Down chooses the first.
            // The keys wait for the menu, which takes them from the window.
            const int before = client_->ShownTopLevels();
            if (action.b == explorer_model::kByMenuKey) {
                client_->PressKey("Menu");
            } else {
                client_->ClickWith(3, at(40, 40).x, at(40, 40).y);
            }
            ASSERT_TRUE(client_->WaitForTopLevels([&](int shown) { return shown > before; },
                                                  kWindowTimeout))
                << "no menu";
            // The menu takes the keys once it holds the keyboard; Wine's menus take the
            // thread's keys without a grab.
            if (launcher_.platform == Platform::Xvfb) {
                ASSERT_TRUE(client_->WaitForKeyboardGrab(kWindowTimeout)) << "the menu has no keys";
            }
            for (int item = 0; item <= action.a; ++item) {
                client_->PressKey("Down");
            }
            client_->PressKey("Return");
            ASSERT_TRUE(client_->WaitForTopLevels([&](int shown) { return shown <= before; },
                                                  kWindowTimeout))
                << "the menu stays";
            break;
        }
        }
        client_->MovePointer(at(300, 300).x, at(300, 300).y);
    }

    static const char* KeyName(int key)
    {
        switch (key) {
        case toolkit::vkHome:
            return "Home";
        case toolkit::vkLeft:
            return "Left";
        case toolkit::vkRight:
            return "Right";
        case toolkit::vkUp:
            return "Up";
        case toolkit::vkDown:
            return "Down";
        default:
            return "Return";
        }
    }
};

TEST_P(ExplorerSuite, EndsInThePictureOfTheViewTheRulesGive)
{
    if (const char* reason = Cannot(Need::Pointer)) {
        GTEST_SKIP() << reason;
    }
    const explorer_model::Sequence& sequence = std::get<1>(GetParam());
    const int width = Layout().clientWidth;
    const int height = Layout().clientHeight;
    const explorer_model::GridCentre centre{width / 2, height / 2};
    Start();
    ExpectFace();
    const Rect area = Layout().paintArea;
    client_->MovePointer(area.left + 300, area.top + 300);
    for (const explorer_model::Action& action : sequence.actions) {
        Perform(action);
    }
    const Image expected = explorer_model::ExpectedPicture(
        explorer_model::ViewAfter(sequence.actions, centre), area.Width(), area.Height(), centre);
    const Capture shown = WaitForShown(ShownPaintArea(width, height), [&](const Capture& c) {
        return Differences(c, expected) == 0;
    });
    EXPECT_EQ(Differences(shown, expected), 0) << sequence.name;
}

std::string
SequenceName(const ::testing::TestParamInfo<std::tuple<Launcher, explorer_model::Sequence>>& param)
{
    return std::get<1>(param.param).name;
}

using Act = explorer_model::Action;

// In paint-area pixels of 816 x 632, the grid centre at (432, 343).
const explorer_model::Sequence kSequences[] = {
    {"WheelInAndOutAtCorners",
     {Act{Act::Wheel, 1, 0, 0}, Act{Act::Wheel, 1, 815, 631}, Act{Act::Wheel, -1, 407, 300}}},
    {"OddDrags", {Act{Act::Drag, 100, 50, 237, 73}, Act{Act::Drag, 10, 600, 13, 401}}},
    {"ZoomDragAndArrows",
     {Act{Act::Wheel, 3, 600, 100}, Act{Act::Drag, 20, 20, 81, 97}, Act{Act::Key, toolkit::vkRight},
      Act{Act::Key, toolkit::vkDown}, Act{Act::Key, toolkit::vkLeft}}},
    {"KeypadZoomAndMoreSteps",
     {Act{Act::Char, '+'}, Act{Act::Char, '+'}, Act{Act::Char, ']'}, Act{Act::Char, ']'},
      Act{Act::Char, '-'}}},
    {"FewerSteps", {Act{Act::Char, '['}, Act{Act::Char, '['}}},
    {"HomeAfterExploring",
     {Act{Act::Wheel, 2, 10, 10}, Act{Act::Char, ']'}, Act{Act::Key, toolkit::vkRight},
      Act{Act::Key, toolkit::vkHome}}},
    {"TheButtonAfterExploring",
     {Act{Act::Drag, 5, 5, 50, 50}, Act{Act::Char, ']'}, Act{Act::Key, toolkit::vkReturn}}},
    {"MenuZoomInAndMoreSteps", {Act{Act::Menu, 0}, Act{Act::Menu, 2}}},
    {"MenuKeyZoomOut", {Act{Act::Menu, 1, explorer_model::kByMenuKey}}},
};

// Unmapped by another client (as a window manager withdraws it), perhaps resized meanwhile, and
// mapped again: the next press draws the picture of the size the window has then.
class RemapSuite : public ::testing::WithParamInterface<std::tuple<Launcher, Remap>>,
                   public LaunchedWindowTest {
protected:
    RemapSuite() : LaunchedWindowTest(std::get<0>(GetParam())) {}
};

TEST_P(RemapSuite, PressAfterUnmapAndMapDrawsThePicture)
{
    if (const char* reason = Cannot(Need::Windowing)) {
        GTEST_SKIP() << reason;
    }
    Start();
    const toolkit::Point size = Remapped(std::get<1>(GetParam()));
    ClickButton();
    ExpectPicture(size.x, size.y);
    EXPECT_EQ(Place().width, size.x);
    EXPECT_EQ(Place().height, size.y);
}

std::string RemapCaseName(const ::testing::TestParamInfo<std::tuple<Launcher, Remap>>& param)
{
    return std::get<1>(param.param).name;
}

// Each launcher the build has, its name the tests' first part, so that the build can run each
// launcher's tests as its platform needs.
#ifdef BURNING_SHIP_X11_PROGRAM
INSTANTIATE_TEST_SUITE_P(X11OnXvfb, WindowSuite, ::testing::Values(kX11OnXvfb), LauncherName);
INSTANTIATE_TEST_SUITE_P(X11OnXvfb, KeysSuite,
                         ::testing::Combine(::testing::Values(kX11OnXvfb),
                                            ::testing::ValuesIn(kKeys)),
                         KeysName);
INSTANTIATE_TEST_SUITE_P(X11OnXvfb, RemapSuite,
                         ::testing::Combine(::testing::Values(kX11OnXvfb),
                                            ::testing::ValuesIn(kRemaps)),
                         RemapCaseName);
INSTANTIATE_TEST_SUITE_P(X11OnXvfb, ExplorerSuite,
                         ::testing::Combine(::testing::Values(kX11OnXvfb),
                                            ::testing::ValuesIn(kSequences)),
                         SequenceName);
#endif
#ifdef BURNING_SHIP_QT_PROGRAM
INSTANTIATE_TEST_SUITE_P(QtOnXvfb, WindowSuite, ::testing::Values(kQtOnXvfb), LauncherName);
INSTANTIATE_TEST_SUITE_P(QtOnXvfb, KeysSuite,
                         ::testing::Combine(::testing::Values(kQtOnXvfb),
                                            ::testing::ValuesIn(kKeys)),
                         KeysName);
INSTANTIATE_TEST_SUITE_P(QtOnXvfb, RemapSuite,
                         ::testing::Combine(::testing::Values(kQtOnXvfb),
                                            ::testing::ValuesIn(kRemaps)),
                         RemapCaseName);
INSTANTIATE_TEST_SUITE_P(QtOnXvfb, ExplorerSuite,
                         ::testing::Combine(::testing::Values(kQtOnXvfb),
                                            ::testing::ValuesIn(kSequences)),
                         SequenceName);
#endif
#ifdef BURNING_SHIP_WESTON
INSTANTIATE_TEST_SUITE_P(QtOnWeston, WindowSuite, ::testing::Values(kQtOnWeston, kQtOnWestonForced),
                         LauncherName);
INSTANTIATE_TEST_SUITE_P(QtOnWeston, KeysSuite,
                         ::testing::Combine(::testing::Values(kQtOnWeston),
                                            ::testing::ValuesIn(kKeys)),
                         KeysName);
INSTANTIATE_TEST_SUITE_P(QtOnWeston, RemapSuite,
                         ::testing::Combine(::testing::Values(kQtOnWeston),
                                            ::testing::ValuesIn(kRemaps)),
                         RemapCaseName);
INSTANTIATE_TEST_SUITE_P(QtOnWeston, ExplorerSuite,
                         ::testing::Combine(::testing::Values(kQtOnWeston),
                                            ::testing::ValuesIn(kSequences)),
                         SequenceName);
#endif
#ifdef BURNING_SHIP_WINDOWS_EXE
INSTANTIATE_TEST_SUITE_P(Wine, WindowSuite, ::testing::Values(kWine), LauncherName);
INSTANTIATE_TEST_SUITE_P(Wine, KeysSuite,
                         ::testing::Combine(::testing::Values(kWine), ::testing::ValuesIn(kKeys)),
                         KeysName);
INSTANTIATE_TEST_SUITE_P(Wine, RemapSuite,
                         ::testing::Combine(::testing::Values(kWine), ::testing::ValuesIn(kRemaps)),
                         RemapCaseName);
INSTANTIATE_TEST_SUITE_P(Wine, ExplorerSuite,
                         ::testing::Combine(::testing::Values(kWine),
                                            ::testing::ValuesIn(kSequences)),
                         SequenceName);
#endif

// Without a display the X11 and the Qt programs say which display they could not open.
TEST(NoDisplay, OneLineNamingTheDisplayAndStatusOne)
{
    setenv("DISPLAY", ":4711", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ProgramProcess program({BURNING_SHIP_PROGRAM});
    EXPECT_EQ(program.Wait(10s), 1);
    const std::string message = program.StandardError();
    EXPECT_NE(message.find(":4711"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

} // namespace
