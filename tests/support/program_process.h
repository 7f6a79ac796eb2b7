// SPDX-License-Identifier: MIT
// A program under test, started as a child process with its standard error captured.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ProgramProcess {
public:
    // command: the program and its arguments.
    explicit ProgramProcess(std::vector<std::string> command);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    ProgramProcess(ProgramProcess&&) = delete;
    ProgramProcess& operator=(ProgramProcess&&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid_; }
    // The exit status, or nullopt when the program is still running after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Waits until the program has written this text to standard error; false when it has not by
    // the timeout.
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout);
    // What the program wrote to standard error until it ended.
    [[nodiscard]] std::string StandardError();

private:
    pid_t pid_ = -1;
    int stderrFd_ = -1;
    std::string read_; // standard error read so far
    std::optional<int> status_;
};
