// SPDX-License-Identifier: MIT
// Start-up and memory of the programs given, side by side on private X servers: the time from the
// start to the window showing its background, and the resident size once a click's picture is
// shown and the program is idle. A measurement run by scripts/measure-startup, not a test.
#include "main_layout.h"
#include "process_stats.h"
#include "program_process.h"
#include "real_window_fixture.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One launch's two figures, kept together so that sorting by one carries the other along.
struct Run {
    double startupMs = 0;
    long residentKiB = 0;
};

// Each call starts its own server and program, so no run reuses a window from the one before. A
// timeout throws instead of returning a partial result.
Run MeasureOnce(const std::string& program)
{
    // Declared before the client and the process, so it is destroyed after both.
    const VirtualXServer server;
    XTestClient client;
    const toolkit::Rect area = StoredMainLayout().paintArea;
    const toolkit::Rect probe{area.left, area.top, area.left + 1, area.top + 1};
    // Read before the process is created, so the cost of launching it counts.
    const auto start = Clock::now();
    ProgramProcess process({program});
    const auto deadline = start + kWindowTimeout;
    // The 0ms wait makes this a poll, and the grab is reached only once a window exists. The mask
    // drops the top byte: 0xFFF0F0F0 compares as 0xF0F0F0.
    while (client.WaitForWindows(process.Pid(), 0ms) == 0 ||
           (client.Grab(probe).At(0, 0) & 0xFFFFFFU) != 0xF0F0F0U) {
        if (Clock::now() > deadline) {
            throw std::runtime_error(program + " showed no window: " + process.StandardError());
        }
        // Limits the polling load, at the price of adding 1 ms or more to the measured time.
        std::this_thread::sleep_for(1ms);
    }
    Run run;
    run.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const toolkit::Point centre = StoredMainLayout().ButtonCentre();
    client.Click(centre.x, centre.y);
    const MainLayout& layout = StoredMainLayout();
    if (WaitForPicture(client, layout.clientWidth, layout.clientHeight, kWindowTimeout) != 0) {
        throw std::runtime_error(program + " did not show the picture");
    }
    // The picture can be on screen while the program is still busy, so memory is read only after
    // it answers.
    if (!client.WaitUntilAnswered(kWindowTimeout)) {
        throw std::runtime_error("the program did not answer");
    }
    // Must come before the close request, while the process still exists to be read.
    run.residentKiB = ResidentKiB(process.Pid());
    client.RequestClose();
    process.Wait(10s);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: measure-startup PROGRAM...\n";
        return 2;
    }
    try {
        // Odd, so that the median is a single run: 7 / 2 gives index 3, with three runs on either
        // side.
        constexpr int kRuns = 7;
        for (int i = 1; i < argc; ++i) {
            const std::string program = argv[i];
            std::vector<Run> runs;
            runs.reserve(kRuns);
            for (int run = 0; run < kRuns; ++run) {
                runs.push_back(MeasureOnce(program));
            }
            std::sort(runs.begin(), runs.end(),
                      [](const Run& a, const Run& b) { return a.startupMs < b.startupMs; });
            // The runs are ordered by time, so the memory extremes need their own search.
            const auto [lowest, highest] =
                std::minmax_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
                    return a.residentKiB < b.residentKiB;
                });
            std::cout << program << ": start-up to the window shown, median of " << kRuns << ": "
                      << runs[kRuns / 2].startupMs << " ms (" << runs.front().startupMs << " to "
                      << runs.back().startupMs << "); resident after a click: "
                      << static_cast<double>(lowest->residentKiB) / 1024.0 << " to "
                      << static_cast<double>(highest->residentKiB) / 1024.0 << " MiB\n";
        }
    } catch (const std::exception& error) {
        // One failed run ends the whole measurement, though lines for earlier programs are already
        // printed.
        std::cerr << "measure-startup: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
