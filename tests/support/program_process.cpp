// SPDX-License-Identifier: MIT
#include "program_process.h"

#include <array>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Starts the command in a forked child whose standard error goes into a pipe, and keeps the
// reading end. WaitForError collects text from the pipe in read_, and StandardError hands that
// over with the rest. Wait stores the exit status, because a child can be reaped only once, and
// the destructor kills a child that has no stored status.
ProgramProcess::ProgramProcess(std::vector<std::string> command)
{
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<char*> argv;
    for (std::string& word : command) {
        // Points into the strings of command, which is held by value and outlives the exec.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit skips the exit handlers and stream buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent held a writing end, its reads would never see the end of the pipe.
    close(fds[1]);
    stderrFd_ = fds[0];
}

ProgramProcess::~ProgramProcess()
{
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(pid_, nullptr, 0);
    }
    close(stderrFd_);
}

std::optional<int> ProgramProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9,
            // gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (std::chrono::steady_clock::now() > deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

bool ProgramProcess::WaitForError(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::array<char, 4096> buffer{};
    // Searches everything read so far, so text split between two reads is still found.
    while (read_.find(text) == std::string::npos) {
        // Worked out again each round, so steady output does not stretch the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pipe{stderrFd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&pipe, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        const ssize_t got = read(stderrFd_, buffer.data(), buffer.size());
        if (got <= 0) {
            return false; // the program ended without writing it
        }
        read_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return true;
}

std::string ProgramProcess::StandardError()
{
    // Starts with what WaitForError already took from the pipe, then blocks until every writing
    // end is closed.
    std::string text = std::move(read_);
    read_.clear();
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = read(stderrFd_, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}
