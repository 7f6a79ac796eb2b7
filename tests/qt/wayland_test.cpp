// SPDX-License-Identifier: MIT
// The Qt program on a Wayland compositor of its own, with no X display: weston's headless back end
// rendering in software under its desktop shell. The button is pressed through AT-SPI (the suite
// runs under dbus-run-session); the compositor tells where it placed the window, under which title
// and application id, and its screenshot shows what the program drew there.
#include "atspi_press.h"
#include "expected_picture.h"
#include "image.h"
#include "loaded_main_window.h"
#include "png_reader.h"
#include "program_process.h"
#include "text_file.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

constexpr auto kTimeout = 30s;
constexpr const char* kSocket = "burning-ship-test";
// Room for the window wherever the desktop shell puts it: it picks a random place near the
// top-left corner when no pointer tells it better.
constexpr int kOutputWidth = 1600;
constexpr int kOutputHeight = 1200;

// A command's status and standard error, or nullopt when it did not end in time.
std::optional<int> Run(std::vector<std::string> command, std::string* output = nullptr)
{
    ProgramProcess process(std::move(command));
    const std::optional<int> status = process.Wait(kTimeout);
    if (status && output != nullptr) {
        *output = process.StandardError();
    }
    return status;
}

// The program's window as the compositor's scene graph shows it.
struct PlacedWindow {
    std::string label; // "top-level window '<title>' of <application id>"
    Rect opaque;       // the client area: Qt marks it opaque, the decorations around it not
};

// The view of the program's process in weston's scene-graph dump, once it is mapped.
std::optional<PlacedWindow> FindWindow(const std::string& sceneGraph, pid_t pid)
{
    // View <n> (role xdg_toplevel, PID <pid>, surface ID <n>, <label>, 0x<address>):
    // \t\tposition: ...
    // \t\t[opaque: (<left>, <top>) -> (<right>, <bottom>)]
    std::istringstream lines(sceneGraph);
    std::string line;
    while (std::getline(lines, line)) {
        constexpr std::string_view kRole = "(role xdg_toplevel, PID ";
        constexpr std::string_view kSurface = ", surface ID ";
        const std::size_t role = line.find(kRole);
        const std::size_t surface = line.find(kSurface);
        const std::size_t address = line.rfind(", 0x");
        if (line.find("View ") == std::string::npos || role == std::string::npos ||
            surface == std::string::npos || address == std::string::npos || address < surface) {
            continue;
        }
        const std::size_t labelStart = line.find(", ", surface + kSurface.size());
        std::string position;
        std::string opaque;
        if (labelStart == std::string::npos || labelStart >= address ||
            !std::getline(lines, position) || !std::getline(lines, opaque)) {
            continue;
        }
        int viewPid = 0;
        Rect area;
        if (std::sscanf(line.c_str() + role + kRole.size(), "%d", &viewPid) != 1 ||
            viewPid != pid ||
            std::sscanf(opaque.c_str(), " [opaque: (%d, %d) -> (%d, %d)]", &area.left, &area.top,
                        &area.right, &area.bottom) != 4) {
            continue;
        }
        return PlacedWindow{line.substr(labelStart + 2, address - labelStart - 2), area};
    }
    return std::nullopt;
}

// weston on a private runtime folder, its debug protocol on for the scene graph and the
// screenshooter.
class Weston {
public:
    Weston()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "wayland-test-XXXXXX");
        if (mkdtemp(folder.data()) == nullptr) { // 0700, as libwayland requires
            failure_ = "cannot make a runtime folder";
            return;
        }
        runtime_ = folder;
        std::filesystem::create_directory(runtime_ / "shots");
        std::ofstream(runtime_ / "weston.ini") << "[shell]\npanel-position=none\n";
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", kSocket, 1);
        weston_ = std::make_unique<ProgramProcess>(std::vector<std::string>{
            "weston", "--backend=headless-backend.so", "--use-pixman",
            "--width=" + std::to_string(kOutputWidth), "--height=" + std::to_string(kOutputHeight),
            std::string("--socket=") + kSocket, "--debug", "--idle-time=0",
            "--config=" + (runtime_ / "weston.ini").string(),
            "--log=" + (runtime_ / "weston.log").string()});
        // Up once its desktop shell has given the output its background.
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (SceneGraph().find("background for output") == std::string::npos) {
            if (weston_->Wait(0ms) || std::chrono::steady_clock::now() > deadline) {
                failure_ = "weston did not start: " + ReadTextFile(runtime_ / "weston.log");
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    ~Weston()
    {
        weston_.reset();
        if (!runtime_.empty()) {
            std::filesystem::remove_all(runtime_);
        }
    }

    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;
    Weston(Weston&&) = delete;
    Weston& operator=(Weston&&) = delete;

    [[nodiscard]] const std::optional<std::string>& Failure() const { return failure_; }

    [[nodiscard]] static std::string SceneGraph()
    {
        std::string dump;
        return Run({"weston-debug", "--outfd", "2", "scene-graph"}, &dump) == 0 ? dump : "";
    }

    // The whole output, or an empty image when the screenshooter fails.
    [[nodiscard]] Image Screenshot() const
    {
        const std::filesystem::path shots = runtime_ / "shots";
        // The screenshooter names its file by the time, in the folder it runs in.
        if (Run({"/bin/sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots.string()}) != 0) {
            return {};
        }
        Image image;
        for (const auto& entry : std::filesystem::directory_iterator(shots)) {
            const DecodedPng png = ReadPng(entry.path());
            image = Image{png.width, png.height, png.pixels};
            std::filesystem::remove(entry.path());
        }
        return image;
    }

private:
    std::filesystem::path runtime_;
    std::unique_ptr<ProgramProcess> weston_;
    std::optional<std::string> failure_;
};

// Runs the AT-SPI client with these arguments; its status, its standard error in output.
int RunClient(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> command{"/usr/bin/python3", ATSPI_CLIENT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(std::move(command), &output).value_or(-1);
}

// How many pixels of the shown paint area differ from the picture; -1 when the client area lies
// outside the screenshot.
int PictureDifferences(const Image& screen, const Rect& client)
{
    if (client.left < 0 || client.top < 0 || client.right > screen.width ||
        client.bottom > screen.height) {
        return -1;
    }
    const Image shown = Crop(screen, client);
    const Rect paintArea = ShownPaintArea(client.Width(), client.Height());
    return Differences(Crop(shown, paintArea), ExpectedPaintArea(client.Width(), client.Height()));
}

struct PlatformCase {
    const char* name;
    const char* qpaPlatform; // QT_QPA_PLATFORM, or nullptr for the program's own choice
};

void PrintTo(const PlatformCase& platform, std::ostream* out)
{
    *out << platform.name;
}

// One compositor for the suite: the accessibility bus that the first case starts keeps its socket
// in the compositor's runtime folder.
class WaylandTest : public ::testing::TestWithParam<PlatformCase> {
protected:
    static void SetUpTestSuite() { weston = std::make_unique<Weston>(); }
    static void TearDownTestSuite() { weston.reset(); }

    void SetUp() override
    {
        if (weston->Failure()) {
            GTEST_SKIP() << *weston->Failure();
        }
    }

    static std::unique_ptr<Weston> weston;
};

std::unique_ptr<Weston> WaylandTest::weston;

TEST_P(WaylandTest, TheWindowShowsThePictureAfterThePressUnderItsApplicationId)
{
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    // Wayland or nothing: no X display to fall back on.
    unsetenv("DISPLAY");
    std::string output;
    ASSERT_EQ(RunClient({"enable"}, output), 0) << output;
    if (GetParam().qpaPlatform != nullptr) {
        setenv("QT_QPA_PLATFORM", GetParam().qpaPlatform, 1);
    } else {
        unsetenv("QT_QPA_PLATFORM");
    }
    ProgramProcess program({BURNING_SHIP_PROGRAM});

    std::optional<PlacedWindow> window;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!(window = FindWindow(Weston::SceneGraph(), program.Pid())) &&
           std::chrono::steady_clock::now() < deadline && !program.Wait(0ms)) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window) << "no window on the compositor: " << Weston::SceneGraph()
                        << (program.Wait(0ms) ? program.StandardError() : "");
    const LoadedMainWindow loaded = LoadMainWindow();
    EXPECT_EQ(window->label, "top-level window '" + loaded.caption + "' of " +
                                 std::string(toolkit::TApplication::Identity().appId));
    ASSERT_EQ(window->opaque.Width(), loaded.clientWidth);
    ASSERT_EQ(window->opaque.Height(), loaded.clientHeight);

    EXPECT_EQ(RunClient(AtspiPressArguments(program.Pid()), output), 0) << output;
    int differences = -1;
    while ((differences = PictureDifferences(weston->Screenshot(), window->opaque)) != 0 &&
           std::chrono::steady_clock::now() < deadline + kTimeout) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(differences, 0) << "pixels differ in the client area at " << window->opaque.left
                              << ", " << window->opaque.top;
}

INSTANTIATE_TEST_SUITE_P(Platforms, WaylandTest,
                         ::testing::Values(PlatformCase{"Forced", "wayland"},
                                           PlatformCase{"ChosenByTheProgram", nullptr}),
                         [](const ::testing::TestParamInfo<PlatformCase>& platform) {
                             return std::string(platform.param.name);
                         });

} // namespace
