// SPDX-License-Identifier: MIT
// The output file appears whole or not at all, unnamed or under a hidden temporary name while it
// is written, and an existing one survives a failed write or a signal.
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "parallel/pool.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <ostream>
#include <set>
#include <string>
#include <thread>

namespace {

const std::array<std::uint8_t, 4> kBytes{'p', 'n', 'g', '!'};

std::string Failure(OutputFile& file)
{
    try {
        file.Write(kBytes);
        file.Commit();
    } catch (const OutputError& error) {
        return error.what();
    }
    return {};
}

class OutputFileKind : public ::testing::TestWithParam<TemporaryName> {};

// An unnamed file shows nowhere; a named one only as a hidden name beside the target.
TEST_P(OutputFileKind, ShowsNothingUnderTheTargetNameUntilCommitted)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    {
        OutputFile file = OutputFile::Beside(target, GetParam());
        if (GetParam() == TemporaryName::Always || !TakesUnnamedFiles(folder)) {
            EXPECT_EQ(file.Temporary().parent_path(), folder.Path());
            EXPECT_TRUE(file.Temporary().filename().string().starts_with(".out.png."));
            EXPECT_EQ(folder.Names(), std::set<std::string>{file.Temporary().filename()});
        } else {
            EXPECT_EQ(file.Temporary(), "");
            EXPECT_TRUE(folder.Names().empty());
        }
        file.Write(kBytes);
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "png!");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"}) << "no temporary file left";
}

TEST_P(OutputFileKind, ReplacesAnOldFileOnlyOnCommit)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    WriteText(target, "old");
    {
        OutputFile abandoned = OutputFile::Beside(target, GetParam());
        abandoned.Write(kBytes);
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
    OutputFile file = OutputFile::Beside(target, GetParam());
    file.Write(kBytes);
    file.Commit();
    EXPECT_EQ(ReadText(target), "png!");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
}

// The temporary name, the target's and a few bytes, fits however long the target's name is.
TEST_P(OutputFileKind, TakesTheLongestNameTheFolderTakes)
{
    ScratchFolder folder;
    // 255 bytes; a named temporary keeps 247 of them, which would split the second "é".
    const std::string name = std::string(244, 'e') + "\xc3\xa9\xc3\xa9ship.pn";
    for (const bool replace : {false, true}) {
        if (replace) {
            WriteText(folder / name, "old");
        }
        OutputFile file = OutputFile::Beside(folder / name, GetParam());
        const std::string temporary = file.Temporary().filename().string();
        if (!temporary.empty()) {
            EXPECT_LE(temporary.size(), 255U);
            EXPECT_EQ(temporary.substr(0, temporary.size() - 6), "." + name.substr(0, 246) + ".")
                << "cut short before the character it would split";
        }
        file.Write(kBytes);
        file.Commit();
        EXPECT_EQ(ReadText(folder / name), "png!");
        EXPECT_EQ(folder.Names(), std::set<std::string>{name});
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileKind,
                         ::testing::Values(TemporaryName::WhereNeeded, TemporaryName::Always),
                         [](const ::testing::TestParamInfo<TemporaryName>& row) {
                             return row.param == TemporaryName::Always ? "Named" : "WhereNeeded";
                         });

// How the child that holds a named temporary file ends.
enum class Ending { Signal, SizeLimit, SizeLimitIgnored };

struct NamedEnd {
    const char* name;
    Ending how;
    int signal; // the signal sent, or the one that the ending comes with
};

void PrintTo(const NamedEnd& end, std::ostream* out)
{
    *out << end.name;
}

class NamedTemporaryEnd : public ::testing::TestWithParam<NamedEnd> {};

constexpr int kWriteFailed = 3;

// In a child, so that the signal and the file-size limit hit it alone: a named temporary file
// with the picture's first bytes, then the ending. Returns its status.
int EndWithNamedTemporary(const std::filesystem::path& target, const NamedEnd& end)
{
    std::array<int, 2> ready{};
    if (pipe(ready.data()) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        for (int signal = 1; signal < NSIG; ++signal) {
            (void)std::signal(signal, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (end.how == Ending::SizeLimitIgnored) {
            (void)std::signal(SIGXFSZ, SIG_IGN);
        }
        int status = 1;
        try {
            OutputFile file = OutputFile::Beside(target, TemporaryName::Always);
            file.Write(kBytes);
            if (end.how != Ending::Signal) {
                const rlimit size{kBytes.size(), kBytes.size()};
                setrlimit(RLIMIT_FSIZE, &size);
            }
            // A parent that misses it times out; the result is no use here.
            [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
            if (end.how == Ending::Signal) {
                for (;;) {
                    pause();
                }
            }
            const std::string message = Failure(file);
            status = message.find("File too large") != std::string::npos ? kWriteFailed : 2;
        } catch (...) {
        }
        _exit(status);
    }
    close(ready[1]);
    char c = 0;
    if (read(ready[0], &c, 1) == 1 && end.how == Ending::Signal) {
        kill(pid, end.signal);
    }
    close(ready[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Where the file system makes no unnamed files: every way the render can end but SIGKILL
// removes its temporary file and leaves the old one.
TEST_P(NamedTemporaryEnd, LeavesTheOldFileAndNoTemporary)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    WriteText(target, "old");
    const NamedEnd& end = GetParam();
    EXPECT_EQ(EndWithNamedTemporary(target, end),
              end.how == Ending::SizeLimitIgnored ? kWriteFailed : 128 + end.signal);
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, NamedTemporaryEnd,
    ::testing::Values(
        NamedEnd{"SIGINT", Ending::Signal, SIGINT}, NamedEnd{"SIGTERM", Ending::Signal, SIGTERM},
        NamedEnd{"SIGHUP", Ending::Signal, SIGHUP}, NamedEnd{"SIGQUIT", Ending::Signal, SIGQUIT},
        NamedEnd{"SIGUSR1", Ending::Signal, SIGUSR1}, NamedEnd{"SIGUSR2", Ending::Signal, SIGUSR2},
        NamedEnd{"SIGALRM", Ending::Signal, SIGALRM}, NamedEnd{"SIGXCPU", Ending::Signal, SIGXCPU},
        NamedEnd{"SIGPIPE", Ending::Signal, SIGPIPE}, NamedEnd{"SIGABRT", Ending::Signal, SIGABRT},
        NamedEnd{"SizeLimit", Ending::SizeLimit, SIGXFSZ},
        NamedEnd{"SizeLimitIgnored", Ending::SizeLimitIgnored, SIGXFSZ}),
    [](const ::testing::TestParamInfo<NamedEnd>& row) { return row.param.name; });

// The pool's threads made before any signal is held, as a program that draws before it renders
// makes them: a signal sent while the render holds signals still waits for the held steps to
// end, then removes the temporary file on the render's own thread.
TEST(SignalsHeld, KeepASignalWaitingWhenThePoolCameFirst)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    const auto after = folder / "after";
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        (void)std::signal(SIGTERM, SIG_DFL);
        (void)parallel::Pool::Process();
        const parallel::Pool own(2); // threads even on one CPU
        try {
            OutputFile file = OutputFile::Beside(target, TemporaryName::Always);
            file.Write(kBytes);
            const SignalsHeld held;
            kill(getpid(), SIGTERM);
            // Time for a thread that does not hold it to take it, were there one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            WriteText(after, "the held step");
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(folder.Names(), std::set<std::string>{"after"})
        << "the held step done, then the temporary file removed";
}

// The disk is full: /dev/full stands in for the temporary file's descriptor.
TEST(OutputFile, FullDiskNamesTheTargetAndLeavesTheOldFileAndNoTemporary)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    const auto temporary = folder / ".out.png.test";
    WriteText(target, "old");
    WriteText(temporary, "");
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        OutputFile file(target, temporary, fd);
        const std::string message = Failure(file);
        EXPECT_NE(message.find(target.string()), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
}

TEST(OutputFile, RefusesATargetThatIsNotAFileOrAFolderThatTakesNone)
{
    ScratchFolder folder;
    const auto check = [](const std::filesystem::path& target, const std::string& says) {
        try {
            (void)OutputFile::Beside(target);
            ADD_FAILURE() << target << " taken";
        } catch (const OutputError& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        }
    };
    check(folder.Path(), "it is there and not a file");
    check(folder / "missing" / "out.png", "No such file or directory");
    WriteText(folder / "plain", "");
    check(folder / "plain" / "out.png", "Not a directory");
    // Not even root may make files at the top of sysfs.
    check("/sys/burning-ship-render-test.png", "cannot create a file in \"/sys\"");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"plain"});
}

} // namespace
