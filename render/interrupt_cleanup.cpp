// SPDX-License-Identifier: MIT
#include "interrupt_cleanup.h"

#include <climits>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

// Set with signals held and only read by the handler: a handler can use nothing else.
std::array<char, PATH_MAX> pathToRemove{};
volatile std::sig_atomic_t armed = 0;

extern "C" void RemoveAndEnd(int signal)
{
    if (armed != 0) {
        (void)unlink(pathToRemove.data());
        armed = 0;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    (void)sigaction(signal, &fallback, nullptr);
    // Held until the handler returns, then it ends the program as it would have without one.
    (void)raise(signal);
}

// The signals whose default action ends the program, SIGKILL and SIGSTOP aside.
constexpr std::array kEnding{
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void Catch(int signal, const struct sigaction& action)
{
    struct sigaction previous {};
    // A signal ignored when the render started (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
        (void)sigaction(signal, &action, nullptr);
    }
}

} // namespace

void RemoveOnInterrupt(const std::filesystem::path& path)
{
    armed = 0;
    const std::string& text = path.native();
    if (text.size() >= pathToRemove.size()) {
        return; // the file was made under this path, so it fits; one that does not is not removed
    }
    std::memcpy(pathToRemove.data(), text.c_str(), text.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    // One handler at a time: a second signal waits for the first to end the program.
    sigfillset(&action.sa_mask);
    for (const int signal : kEnding) {
        Catch(signal, action);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        Catch(signal, action);
    }
    armed = 1;
}

void ForgetOnInterrupt()
{
    armed = 0;
}

SignalsHeld::SignalsHeld()
{
    sigset_t all;
    sigfillset(&all);
    (void)pthread_sigmask(SIG_BLOCK, &all, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    (void)pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
