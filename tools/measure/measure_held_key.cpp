// SPDX-License-Identifier: MIT
// What holding Space on the focused window costs: the CPU time that the program (every thread of
// it) and the X server spend while the key is held and the server repeats it, and the pictures
// drawn by the time it is let go. A measurement, not a test.
//
// Usage: measure-held-key [--seconds N] [PROGRAM [ARGUMENT...]]
// PROGRAM is any program that shows the stored main window (default: this build's).
#include "main_layout.h"
#include "present_counter.h"
#include "process_stats.h"
#include "program_process.h"
#include "tool_command_line.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

struct Options {
    int seconds = 3;
    std::vector<std::string> command;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    options.command =
        ReadToolCommandLine(argc, argv, [&](std::string_view name, const OptionValue& value) {
            if (name == "--seconds") {
                options.seconds = CountArgument(name, value());
                return true;
            }
            return false;
        });
    return options;
}

int Measure(const Options& options)
{
    VirtualXServer server;
    ProgramProcess program(options.command);
    XTestClient client;
    if (client.WaitForWindows(program.Pid(), kWindowTimeout) != 1) {
        throw std::runtime_error("the program showed no window");
    }
    client.MovePointer(-100, 300);
    client.Focus();
    if (!client.WaitUntilAnswered(kWindowTimeout)) {
        throw std::runtime_error("the program did not answer");
    }
    PresentCounter presents(client.Window(), StoredMainLayout().paintArea);
    const int before = presents.Count();

    Display* input = XOpenDisplay(nullptr);
    if (input == nullptr) {
        throw std::runtime_error("the key's connection cannot be opened");
    }
    XKeyboardState keyboard{};
    XGetKeyboardControl(input, &keyboard);
    const KeyCode space = XKeysymToKeycode(input, XK_space);
    const long long programBefore = CpuNanoseconds(program.Pid());
    const long long serverBefore = CpuNanoseconds(server.Pid());
    XTestFakeKeyEvent(input, space, True, CurrentTime);
    XFlush(input);
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    const long long programHeld = CpuNanoseconds(program.Pid()) - programBefore;
    const long long serverHeld = CpuNanoseconds(server.Pid()) - serverBefore;
    XTestFakeKeyEvent(input, space, False, CurrentTime);
    XSync(input, False);
    XCloseDisplay(input);
    if (!client.WaitUntilAnswered(kWindowTimeout)) {
        throw std::runtime_error("the program did not answer");
    }
    const int pictures = presents.Count() - before;

    (void)std::printf("%s: Space held %d s (server auto-repeat %s)\n",
                      options.command.front().c_str(), options.seconds,
                      keyboard.global_auto_repeat == AutoRepeatModeOn ? "on" : "off");
    (void)std::printf("  CPU while held: program %.3f s, X server %.3f s; pictures drawn: %d\n",
                      static_cast<double>(programHeld) / 1e9, static_cast<double>(serverHeld) / 1e9,
                      pictures);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Measure(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "measure-held-key: " << error.what() << '\n';
        return 1;
    }
}
