// SPDX-License-Identifier: MIT
#include "render_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Rewinds first, since the child's descriptors share this file's offset, which its writes leave at
// the end. Closes the file as well, which deletes it, so a caller can drain each file once.
std::string Drain(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    // An int, not a char, so that a byte of 0xFF stays distinct from EOF.
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return text;
}

// Turns a raw wait status into one number: an exit with 3 gives 3, and a death by SIGKILL, signal
// 9, gives 137.
int StatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{BURNING_SHIP_RENDER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// The pointers lead into the strings of words, so words must outlive the result and stay unchanged
// until execv. The closing null is how execv finds the end.
std::vector<char*> Argv(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// In the child: a runner started under nohup, or with signals held, would change what the
// render does when a test signals it.
void DefaultSignals()
{
    // The kernel refuses to change SIGKILL and SIGSTOP, so a failure of a single call is ignored.
    for (int signal = 1; signal < NSIG; ++signal) {
        (void)std::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

pid_t StartRender(const std::vector<std::string>& arguments)
{
    // The argument list is built before the fork, so the child has nothing to allocate before
    // execv.
    std::vector<std::string> words = CommandLine(arguments);
    std::vector<char*> argv = Argv(words);
    const pid_t pid = fork();
    if (pid == 0) {
        DefaultSignals();
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails. Unlike exit, _exit leaves the test runner's exit handlers
        // and its copied stdio buffers alone.
        _exit(127);
    }
    return pid;
}

// Blocks until the child ends and reaps it, so a pid is good for one call.
int WaitForRender(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return StatusOf(status);
}

bool HasFileOpenIn(pid_t pid, const std::string& folder)
{
    std::error_code error;
    // Linux shows each open descriptor of a process here as a link to its file. A folder that
    // can't be opened gives an empty loop, and so false.
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
        // The added slash keeps a folder such as /tmp/a from matching a file in /tmp/ab.
        if (file.starts_with(folder + "/")) {
            return true;
        }
    }
    return false;
}

// Collects output in temporary files rather than pipes: the parent reads only after the child has
// ended, and a full pipe would block the child forever.
RenderRun RunRender(const std::vector<std::string>& arguments, const RenderChild& child)
{
    std::vector<std::string> words = CommandLine(arguments);
    std::vector<char*> argv = Argv(words);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        DefaultSignals();
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        if (!child.standardOutput.empty()) {
            const int fd = open(child.standardOutput.c_str(), O_WRONLY);
            dup2(fd, STDOUT_FILENO);
        }
        // Closing comes after the redirections, which would otherwise open the same descriptors
        // again.
        for (const int fd : child.closed) {
            close(fd);
        }
        if (child.fileSizeLimit) {
            const auto limit = static_cast<rlim_t>(*child.fileSizeLimit);
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            // This must follow DefaultSignals, which would undo it. An ignored signal stays
            // ignored across execv.
            if (child.fileSizeSignalIgnored) {
                std::signal(SIGXFSZ, SIG_IGN);
            }
        }
        if (child.addressSpaceLimit) {
            const auto limit = static_cast<rlim_t>(*child.addressSpaceLimit);
            const rlimit space{limit, limit};
            setrlimit(RLIMIT_AS, &space);
        }
        // The user id goes last, because a process that has given up root may no longer change its
        // groups.
        if (child.user &&
            (setgroups(0, nullptr) != 0 || setgid(*child.user) != 0 || setuid(*child.user) != 0)) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    RenderRun run;
    run.status = WaitForRender(pid);
    run.out = Drain(out);
    run.err = Drain(err);
    return run;
}
