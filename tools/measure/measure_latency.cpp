// SPDX-License-Identifier: MIT
// How long a press of the button takes to show its picture: from the XTest press (and its
// release, sent with it) to the X server's report (DAMAGE) of the last drawing over the paint
// area's bottom row, on a private X server, over many presses; and the CPU time that the program
// and the server spend on each. A measurement run by scripts/measure-latency, not a test.
//
// With --while-deep, what is timed instead is how soon the window answers while it draws the
// deepest view there is (2^20 steps over the button's view, minutes of work): each "press" is an
// arrow key, which abandons the drawing for another as deep, followed by an exposure of a pixel
// beside the paint area, timed until the program has drawn it again. Home and the button's
// picture end the run.
//
// With --wheel, the window's client is made 1920 x 1080 and the view brought near the antenna
// (the button's view zoomed in seven notches about (-1.76, -0.03), 256 steps); each "press" is a
// wheel notch there, out and in by turns, timed to the last drawing over the paint area.
//
// Usage: measure-latency [--presses N] [--without-shm] [--while-deep | --wheel]
//                        [PROGRAM [ARGUMENT...]]
// PROGRAM is any program that shows the stored main window (default: this build's).
#include "main_layout.h"
#include "process_stats.h"
#include "program_process.h"
#include "real_window_fixture.h"
#include "tool_command_line.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// A press's drawing is over once the paint area has had no drawing for this long.
constexpr auto kQuiet = 100ms;
// Presses made first and not counted: the first picture's caches and page faults.
constexpr int kWarmUp = 3;

// The window's drawing as the server reports it, on a connection of its own, each report's time
// taken as it arrives.
class DamageWatch {
public:
    DamageWatch(unsigned long window, const toolkit::Rect& watched)
        : display_(XOpenDisplay(nullptr)), watched_(watched)
    {
        int errorBase = 0;
        if (display_ == nullptr || XDamageQueryExtension(display_, &eventBase_, &errorBase) == 0) {
            throw std::runtime_error("the X server's DAMAGE reports cannot be had");
        }
        XDamageCreate(display_, window, XDamageReportRawRectangles);
        XSync(display_, False);
        Drain();
    }
    ~DamageWatch() { XCloseDisplay(display_); }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    DamageWatch(DamageWatch&&) = delete;
    DamageWatch& operator=(DamageWatch&&) = delete;

    // Forgets the reports so far.
    void Drain()
    {
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
        }
    }

    // The time of the last report over the watched rectangle before it stays quiet; none when no
    // report comes before the timeout.
    std::optional<Clock::time_point> LastOverWatched(Clock::time_point start)
    {
        std::optional<Clock::time_point> last;
        const auto giveUp = start + 10s;
        pollfd descriptor{XConnectionNumber(display_), POLLIN, 0};
        while (true) {
            const auto until = last ? *last + kQuiet : giveUp;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left <= 0ms) {
                return last;
            }
            if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            const auto arrived = Clock::now();
            XEventsQueued(display_, QueuedAfterReading);
            while (XEventsQueued(display_, QueuedAlready) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type != eventBase_ + XDamageNotify) {
                    continue;
                }
                const XRectangle& put = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                const toolkit::Rect rect{put.x, put.y, put.x + put.width, put.y + put.height};
                if (!rect.Intersect(watched_).IsEmpty()) {
                    last = arrived;
                }
            }
        }
    }

private:
    Display* display_;
    toolkit::Rect watched_;
    int eventBase_ = 0;
};

struct Options {
    int presses = 50;
    bool withoutShm = false;
    bool whileDeep = false;
    bool wheel = false;
    std::vector<std::string> command;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    options.command =
        ReadToolCommandLine(argc, argv, [&](std::string_view name, const OptionValue& value) {
            if (name == "--presses") {
                options.presses = CountArgument(name, value());
                return true;
            }
            if (name == "--without-shm") {
                options.withoutShm = true;
                return true;
            }
            if (name == "--while-deep") {
                options.whileDeep = true;
                return true;
            }
            if (name == "--wheel") {
                options.wheel = true;
                return true;
            }
            return false;
        });
    return options;
}

double Percentile(const std::vector<double>& sorted, double fraction)
{
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

int Measure(const Options& options)
{
    const std::vector<std::string> serverOptions =
        options.withoutShm ? std::vector<std::string>{"-extension", "MIT-SHM"}
                           : std::vector<std::string>{};
    // Room for a client of 1920 x 1080 at the window's place.
    VirtualXServer server(options.wheel ? "2560x1600x24" : "1280x1024x24", serverOptions);
    ProgramProcess program(options.command);
    XTestClient client;
    if (client.WaitForWindows(program.Pid(), kWindowTimeout) != 1) {
        const std::optional<int> status = program.Wait(0ms);
        throw std::runtime_error(
            "the program showed no window" +
            (status ? ", and ended with status " + std::to_string(*status) : std::string()) +
            (status ? ": " + program.StandardError() : std::string()));
    }
    const MainLayout& layout = StoredMainLayout();
    const toolkit::Rect area = layout.paintArea;
    const toolkit::Point button = layout.ButtonCentre();
    int clientWidth = layout.clientWidth;
    int clientHeight = layout.clientHeight;
    if (options.wheel) {
        clientWidth = 1920;
        clientHeight = 1080;
        client.Resize(clientWidth, clientHeight);
        if (!client.WaitUntilAnswered(kWindowTimeout, {clientWidth - 1, clientHeight - 1})) {
            throw std::runtime_error("the program did not take the client size 1920 x 1080");
        }
        // The antenna's point at grid offset (-312, 54) of the button's view, from the grid
        // centre (960, 540); 30 steps halved five times is 1, then doubled eight times 256.
        client.MovePointer(area.left + 648, area.top + 594);
        for (const char* key :
             {"bracketleft", "bracketleft", "bracketleft", "bracketleft", "bracketleft",
              "bracketright", "bracketright", "bracketright", "bracketright", "bracketright",
              "bracketright", "bracketright", "bracketright"}) {
            client.PressKey(key);
        }
        client.Turn(7, area.left + 648, area.top + 594);
        std::this_thread::sleep_for(1s);
    }
    // The wheel's drawing is over once the paint area is quiet; the button's with its last row.
    DamageWatch damage(
        client.Window(),
        options.wheel ? area : toolkit::Rect{area.left, area.bottom - 1, area.right, area.bottom});
    if (options.whileDeep) {
        // Keys go where the pointer rests; 30 steps doubled 16 times is the cap.
        client.MovePointer(area.left + area.Width() / 2, area.top + area.Height() / 2);
        for (int key = 0; key < 16; ++key) {
            client.PressKey("bracketright");
        }
        std::this_thread::sleep_for(1s);
    } else if (!options.wheel) { // the wheel turns where the pointer is
        client.MovePointer(button.x, button.y);
    }

    Display* input = XOpenDisplay(nullptr);
    if (input == nullptr) {
        throw std::runtime_error("the presses' connection cannot be opened");
    }
    std::vector<double> latencies;
    long long programCpu = 0;
    long long serverCpu = 0;
    for (int press = 0; press < kWarmUp + options.presses; ++press) {
        if (!client.WaitUntilAnswered(kWindowTimeout)) {
            throw std::runtime_error("the program did not answer");
        }
        damage.Drain();
        const long long programBefore = CpuNanoseconds(program.Pid());
        const long long serverBefore = CpuNanoseconds(server.Pid());
        const auto start = Clock::now();
        std::optional<Clock::time_point> shown;
        if (options.wheel) {
            const unsigned notch = press % 2 == 0 ? 5 : 4;
            XTestFakeButtonEvent(input, notch, True, CurrentTime);
            XTestFakeButtonEvent(input, notch, False, CurrentTime);
            XFlush(input);
            shown = damage.LastOverWatched(start);
        } else if (options.whileDeep) {
            const KeyCode arrow = XKeysymToKeycode(input, press % 2 == 0 ? XK_Left : XK_Right);
            XTestFakeKeyEvent(input, arrow, True, CurrentTime);
            XTestFakeKeyEvent(input, arrow, False, CurrentTime);
            XFlush(input);
            if (client.WaitUntilAnswered(10s)) {
                shown = Clock::now();
            }
        } else {
            XTestFakeButtonEvent(input, 1, True, CurrentTime);
            XTestFakeButtonEvent(input, 1, False, CurrentTime);
            XFlush(input);
            shown = damage.LastOverWatched(start);
        }
        if (!shown) {
            throw std::runtime_error("a press showed no picture");
        }
        if (press >= kWarmUp) {
            latencies.push_back(Milliseconds(*shown - start).count());
            programCpu += CpuNanoseconds(program.Pid()) - programBefore;
            serverCpu += CpuNanoseconds(server.Pid()) - serverBefore;
        }
    }
    XCloseDisplay(input);
    if (options.whileDeep || options.wheel) {
        client.PressKey("Home");
    }
    const bool exact = WaitForPicture(client, clientWidth, clientHeight, 10s) == 0;

    std::sort(latencies.begin(), latencies.end());
    const auto count = static_cast<double>(latencies.size());
    (void)std::printf("%s%s, %d %s\n", options.command.front().c_str(),
                      options.withoutShm ? " (no MIT-SHM)" : "", options.presses,
                      options.wheel ? "wheel notches near the antenna at 256 steps, client 1920 x "
                                      "1080: notch to the paint area's last drawing on screen"
                      : options.whileDeep
                          ? "arrow keys while a view of 2^20 steps draws: key to the answer of an "
                            "exposure"
                          : "presses: press to the paint area's last row on screen");
    (void)std::printf(
        "  median %.2f ms, 10th to 90th percentile %.2f to %.2f ms, min %.2f, max %.2f\n",
        Percentile(latencies, 0.5), Percentile(latencies, 0.1), Percentile(latencies, 0.9),
        latencies.front(), latencies.back());
    (void)std::printf("  CPU a press: program %.2f ms, X server %.2f ms\n",
                      static_cast<double>(programCpu) / count / 1e6,
                      static_cast<double>(serverCpu) / count / 1e6);
    if (!exact) {
        (void)std::fprintf(stderr,
                           "measure-latency: the picture on the screen is not the exact one\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Measure(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "measure-latency: " << error.what() << '\n';
        return 1;
    }
}
