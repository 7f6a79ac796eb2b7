// SPDX-License-Identifier: MIT
#include "interrupt_cleanup.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <array>
#include <string>

namespace {

// Set before the handlers may run and only read by them: a handler can use nothing else.
std::array<char, PATH_MAX> pathToRemove{};
volatile std::sig_atomic_t armed = 0;

extern "C" void RemoveAndEnd(int signal)
{
    if (armed != 0) {
        (void)unlink(pathToRemove.data());
    }
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
}

} // namespace

void RemoveOnInterrupt(const std::filesystem::path& path)
{
    armed = 0;
    const std::string& text = path.native();
    if (text.size() >= pathToRemove.size()) {
        return; // mkstemp made it, so it fits; a path that does not is simply not removed
    }
    std::memcpy(pathToRemove.data(), text.c_str(), text.size() + 1);
    armed = 1;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the render started (nohup, a background job) stays ignored.
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            (void)sigaction(signal, &action, nullptr);
        }
    }
}

void ForgetOnInterrupt()
{
    armed = 0;
}
