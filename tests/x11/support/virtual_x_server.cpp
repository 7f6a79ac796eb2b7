// SPDX-License-Identifier: MIT
#include "virtual_x_server.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    char c = 0;
    // One byte at a time, up to the newline: "7" and a newline give ":7". The loop also ends at
    // end of file, which is how a server that exits without writing a number shows up as an empty
    // string.
    while (read(fd, &c, 1) == 1 && c != '\n') {
        number += c;
    }
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    return ":" + number;
}

} // namespace

VirtualXServer::VirtualXServer()
{
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when execlp fails. _exit ends the child without running the exit handlers
        // or flushing the stdio buffers it copied from the test process.
        _exit(127);
    }
    // While the parent held its own write end, a read after the child's death would block instead
    // of seeing end of file.
    close(fds[1]);
    display_ = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    setenv("DISPLAY", display_.c_str(), 1);
}

VirtualXServer::~VirtualXServer()
{
    Kill();
}

void VirtualXServer::Kill()
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Makes a second call, such as the destructor's after an explicit Kill, return early rather
    // than signal a pid that has been reaped.
    pid_ = -1;
}
