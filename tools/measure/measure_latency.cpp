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
// Usage: measure-latency [--presses N] [--without-shm] [--while-deep] [PROGRAM [ARGUMENT...]]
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
    DamageWatch(unsigned long window, const toolkit::Rect& bottomRow)
        : display_(XOpenDisplay(nullptr)), bottomRow_(bottomRow)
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

    // The time of the last report over the bottom row before the row stays quiet; none when no
    // report comes before the timeout.
    std::optional<Clock::time_point> LastOverBottomRow(Clock::time_point start)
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
                if (!rect.Intersect(bottomRow_).IsEmpty()) {
                    last = arrived;
                }
            }
        }
    }

private:
    Display* display_;
    toolkit::Rect bottomRow_;
    int eventBase_ = 0;
};

struct Options {
    int presses = 50;
    bool withoutShm = false;
    bool whileDeep = false;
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
    VirtualXServer server("1280x1024x24", serverOptions);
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
    DamageWatch damage(client.Window(), {area.left, area.bottom - 1, area.right, area.bottom});
    const toolkit::Point button = layout.ButtonCentre();
    if (options.whileDeep) {
        // Keys go where the pointer rests; 30 steps doubled 16 times is the cap.
        client.MovePointer(area.left + area.Width() / 2, area.top + area.Height() / 2);
        for (int key = 0; key < 16; ++key) {
            client.PressKey("bracketright");
        }
        std::this_thread::sleep_for(1s);
    } else {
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
        if (options.whileDeep) {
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
            shown = damage.LastOverBottomRow(start);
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
    if (options.whileDeep) {
        client.PressKey("Home");
    }
    const bool exact = WaitForPicture(client, layout.clientWidth, layout.clientHeight, 10s) == 0;

    std::sort(latencies.begin(), latencies.end());
    const auto count = static_cast<double>(latencies.size());
    (void)std::printf("%s%s, %d %s\n", options.command.front().c_str(),
                      options.withoutShm ? " (no MIT-SHM)" : "", options.presses,
                      options.whileDeep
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
