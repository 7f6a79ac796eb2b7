// SPDX-License-Identifier: MIT
#include "render_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Drain(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return text;
}

} // namespace

namespace {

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

std::vector<char*> Argv(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

pid_t StartRender(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = CommandLine(arguments);
    std::vector<char*> argv = Argv(words);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int WaitForRender(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return StatusOf(status);
}

RenderRun RunRender(const std::vector<std::string>& arguments, std::optional<long> fileSizeLimit)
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
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        if (fileSizeLimit) {
            const auto limit = static_cast<rlim_t>(*fileSizeLimit);
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            std::signal(SIGXFSZ, SIG_IGN);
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
