// SPDX-License-Identifier: MIT
#include "weston_session.h"

#include "atspi_press.h"
#include "png_reader.h"
#include "text_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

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

// Runs the AT-SPI client with these arguments; its output when it fails.
std::optional<std::string> RunClient(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"/usr/bin/python3", ATSPI_CLIENT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    return Run(std::move(command), &output) == 0 ? std::nullopt
                                                 : std::optional<std::string>(output);
}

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

// Waits until the check passes, sleeping between tries; false when the process ended first or
// the timeout ended.
template <typename Check>
bool Poll(const Check& check, ProgramProcess& process, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (process.Wait(0ms) || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

} // namespace

WestonSession::WestonSession()
{
    std::string folder = (std::filesystem::temp_directory_path() / "wayland-test-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) { // 0700, as libwayland requires
        failure_ = "cannot make a runtime folder";
        return;
    }
    runtime_ = folder;
    std::filesystem::create_directory(runtime_ / "shots");
    std::ofstream(runtime_ / "weston.ini") << "[shell]\npanel-position=none\n";
    // Wayland or nothing: no X display to fall back on.
    unsetenv("DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", kSocket, 1);

    // The accessibility bus that the session bus starts on demand keeps its socket in the runtime
    // folder too.
    const std::filesystem::path bus = runtime_ / "bus";
    bus_ = std::make_unique<ProgramProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + bus.string()});
    if (!Poll([&] { return std::filesystem::exists(bus); }, *bus_, kTimeout)) {
        failure_ = "the session bus did not start: " + bus_->StandardError();
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);

    weston_ = std::make_unique<ProgramProcess>(std::vector<std::string>{
        "weston", "--backend=headless-backend.so", "--use-pixman",
        "--width=" + std::to_string(kOutputWidth), "--height=" + std::to_string(kOutputHeight),
        std::string("--socket=") + kSocket, "--debug", "--idle-time=0",
        "--config=" + (runtime_ / "weston.ini").string(),
        "--log=" + (runtime_ / "weston.log").string()});
    // Up once its desktop shell has given the output its background.
    if (!Poll([] { return SceneGraph().find("background for output") != std::string::npos; },
              *weston_, kTimeout)) {
        failure_ = "weston did not start: " + ReadTextFile(runtime_ / "weston.log");
    }
}

WestonSession::~WestonSession()
{
    weston_.reset();
    bus_.reset();
    if (!runtime_.empty()) {
        std::filesystem::remove_all(runtime_);
    }
}

std::optional<std::string> WestonSession::EnableAccessibility() const
{
    return RunClient({"enable"});
}

std::optional<PlacedWindow> WestonSession::WaitForWindow(ProgramProcess& program,
                                                         std::chrono::milliseconds timeout)
{
    std::optional<PlacedWindow> window;
    Poll([&] { return (window = FindWindow(SceneGraph(), program.Pid())).has_value(); }, program,
         timeout);
    return window;
}

std::string WestonSession::SceneGraph()
{
    std::string dump;
    return Run({"weston-debug", "--outfd", "2", "scene-graph"}, &dump) == 0 ? dump : "";
}

std::optional<std::string> WestonSession::Press(pid_t pid)
{
    return RunClient(AtspiPressArguments(pid));
}

Image WestonSession::Screenshot() const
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
