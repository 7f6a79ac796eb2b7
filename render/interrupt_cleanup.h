// SPDX-License-Identifier: MIT
// Where the output file needs a name while it is written (a file system without unnamed files), a
// render ended by a signal removes that file before it ends as the signal would have ended it.
#pragma once

#include <csignal>
#include <filesystem>

// From now on every signal that ends the program and can be caught (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ past the file-size limit, and the rest) removes
// path; one that was ignored when the render started stays ignored. One path at a time: the
// latest wins. Call it with signals held, together with the call that makes the file.
void RemoveOnInterrupt(const std::filesystem::path& path);

// The path is no longer the render's to remove: it has been renamed or removed.
void ForgetOnInterrupt();

// Every signal that can be held waits while this lives, so that a step and its bookkeeping (a file
// made and its removal armed, a rename and the removal forgotten) happen together or not at all.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    SignalsHeld(SignalsHeld&&) = delete;
    SignalsHeld& operator=(SignalsHeld&&) = delete;

private:
    sigset_t previous_{};
};
