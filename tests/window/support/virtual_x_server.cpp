// SPDX-License-Identifier: MIT
#include "virtual_x_server.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    char c = 0;
    // Stops at the newline or when the pipe closes: "99" and a newline give ":99", while a child
    // that exits without writing leaves the number empty.
    while (read(fd, &c, 1) == 1 && c != '\n') {
        number += c;
    }
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    return ":" + number;
}

} // namespace

VirtualXServer::VirtualXServer(const std::string& screen, const std::vector<std::string>& options)
{
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Made before the fork: the child only execs.
    std::vector<std::string> command = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                        "-screen",   "0",          screen,
                                        "-nolisten", "tcp",        "-noreset"};
    command.insert(command.end(), options.begin(), options.end());
    // These pointers lead into the strings of command, which must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        execvp("Xvfb", argv.data());
        // Leaves the failed child without running the exit handlers copied from the test process.
        _exit(127);
    }
    // The parent's write end has to close before the read, or a child that dies early would never
    // show as end of file.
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
    // Makes a second call harmless, as when the destructor follows a test's Kill; kill with -1
    // would signal every process it may.
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
