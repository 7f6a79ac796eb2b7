// SPDX-License-Identifier: MIT
// burning-ship-render as a user runs it: its help, its statuses and messages, and the files it
// leaves, or leaves alone, when it cannot do what it is asked.
#include "main_layout.h"
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

bool Says(const RenderRun& run, const std::string& text)
{
    return run.err.find(text) != std::string::npos;
}

TEST(RenderCommand, HelpGoesToStandardOutputWithStatusZero)
{
    const RenderRun run = RunRender({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: burning-ship-render [--client WIDTHxHEIGHT]"))
        << run.out;
    EXPECT_NE(run.out.find("--full-grid"), std::string::npos);
    EXPECT_NE(run.out.find("--threads N"), std::string::npos);
    EXPECT_NE(run.out.find("--version"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(RenderCommand, VersionGoesToStandardOutputWithStatusZero)
{
    const RenderRun run = RunRender({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "burning-ship-render " BURNING_SHIP_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(RenderCommand, WritesAnRgbPngOfThePaintAreaAndNothingElse)
{
    ScratchFolder folder;
    const RenderRun run = RunRender({(folder / "ship.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"ship.png"});
    const DecodedPng png = ReadPng(folder / "ship.png");
    const toolkit::Rect paint = StoredMainLayout().paintArea;
    EXPECT_EQ(png.width, paint.Width());
    EXPECT_EQ(png.height, paint.Height());
    EXPECT_FALSE(png.alpha);
}

TEST(RenderCommand, BadCommandLineIsStatusTwoWithAHintAndNoFile)
{
    ScratchFolder folder;
    const std::string out = (folder / "ship.png").string();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--client", "12x", out},
          {"--client", "0x687", out},
          {"--client", "100001x5", out},
          {"--size", "5x5", "--client", "5x5", out},
          {"--size", "5x5", "--full-grid", out},
          {"--scale", "0", out},
          {"--origin", "-1.76", out},
          {"--steps", "0", out},
          {"--threads", "0", out},
          {"--threads", "many", out},
          {"--threads", "2", "--threads=2", out},
          {}}) {
        const RenderRun run = RunRender(arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(run.err.starts_with("burning-ship-render: ")) << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry 'burning-ship-render --help'.\n")) << run.err;
    }
    EXPECT_TRUE(folder.Names().empty());
}

TEST(RenderCommand, PathThatTakesNoFileIsStatusOneNamingIt)
{
    ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const std::string& target :
         {(folder / "missing" / "ship.png").string(), folder.Path().string(),
          (folder / "fifo").string(), std::string("/sys/burning-ship-render-test.png")}) {
        const RenderRun run = RunRender({target});
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_TRUE(Says(run, "\"" + target + "\"")) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    EXPECT_EQ(folder.Names(), std::set<std::string>{"fifo"});
}

// A table's row, named by its name field.
template <class Row> std::string NameOf(const ::testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

struct TargetCase {
    const char* name;
    void (*setUp)(const ScratchFolder& folder);
    std::string argument;        // the output file named on the command line
    std::string picture;         // the file that holds the picture afterwards
    std::set<std::string> names; // the folder afterwards
    int mode = -1;               // the picture's permission bits, where an old file had them
};

void PrintTo(const TargetCase& target, std::ostream* out)
{
    *out << target.name;
}

const std::string kLongest = std::string(251, 's') + ".png"; // 255 bytes, the most a name takes

void OldFile(const std::filesystem::path& path, mode_t mode)
{
    WriteText(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

void Link(const std::string& to, const std::filesystem::path& link)
{
    ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
}

class RenderCommandTarget : public ::testing::TestWithParam<TargetCase> {};

// As a shell's "> OUT.png" would: a link stays and the file it names takes the picture, and a
// replaced file keeps who may read it.
TEST_P(RenderCommandTarget, WritesThePictureWhereTheNameLeads)
{
    const TargetCase& target = GetParam();
    ScratchFolder folder;
    target.setUp(folder);
    const RenderRun run = RunRender({(folder / target.argument).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Names(), target.names);
    EXPECT_EQ(ReadPng(folder / target.picture).width, StoredMainLayout().paintArea.Width());
    if (target.argument != target.picture) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / target.argument));
    }
    if (target.mode >= 0) {
        struct stat status {};
        ASSERT_EQ(stat((folder / target.picture).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777U, static_cast<unsigned>(target.mode));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenderCommandTarget,
    ::testing::Values(
        TargetCase{"NewFile", [](const ScratchFolder&) {}, "ship.png", "ship.png", {"ship.png"}},
        TargetCase{"ReplacedFile",
                   [](const ScratchFolder& folder) { OldFile(folder / "ship.png", 0604); },
                   "ship.png",
                   "ship.png",
                   {"ship.png"},
                   0604},
        TargetCase{"Link",
                   [](const ScratchFolder& folder) {
                       OldFile(folder / "real.png", 0640);
                       Link("real.png", folder / "ship.png");
                   },
                   "ship.png",
                   "real.png",
                   {"real.png", "ship.png"},
                   0640},
        TargetCase{"DanglingLink",
                   [](const ScratchFolder& folder) { Link("real.png", folder / "ship.png"); },
                   "ship.png",
                   "real.png",
                   {"real.png", "ship.png"}},
        // Each link's text is read from the folder the link is in.
        TargetCase{"LinkToALinkInAnotherFolder",
                   [](const ScratchFolder& folder) {
                       std::filesystem::create_directory(folder / "sub");
                       Link("sub/link.png", folder / "ship.png");
                       Link("../real.png", folder / "sub" / "link.png");
                   },
                   "ship.png",
                   "real.png",
                   {"real.png", "ship.png", "sub"}},
        TargetCase{"LongestName", [](const ScratchFolder&) {}, kLongest, kLongest, {kLongest}},
        TargetCase{"LongestNameReplaced",
                   [](const ScratchFolder& folder) { OldFile(folder / kLongest, 0644); },
                   kLongest,
                   kLongest,
                   {kLongest},
                   0644}),
    NameOf<TargetCase>);

// A shell's "> OUT.png" refuses a file the user may not write, and so does the render, though
// the folder would let it replace the file. Root may write anything: as root, nobody runs it.
TEST(RenderCommand, RefusesToReplaceAFileTheUserMayNotWrite)
{
    ScratchFolder folder;
    OldFile(folder / "ship.png", 0444);
    Link("ship.png", folder / "link.png");
    RenderChild child;
    if (geteuid() == 0) {
        child.user = 65534;
        ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    }
    for (const std::string name : {"ship.png", "link.png"}) {
        const std::string target = (folder / name).string();
        const RenderRun run = RunRender({target}, child);
        if (run.status == 126 || run.status == 127) {
            GTEST_SKIP() << "user " << *child.user << " cannot run " << BURNING_SHIP_RENDER;
        }
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err,
                  "burning-ship-render: cannot write \"" + target + "\": Permission denied\n");
    }
    EXPECT_TRUE(ReadText(folder / "ship.png") == "old") << "the old file, as it was";
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"link.png", "ship.png"}));
}

struct SizeLimitCase {
    const char* name;
    bool signalIgnored;
    int status;
    const char* says;   // after the program's name and the output file's
    bool bands = false; // a picture of many bands on several threads, not the paint area's two
};

void PrintTo(const SizeLimitCase& limit, std::ostream* out)
{
    *out << limit.name;
}

class RenderCommandSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

// Past the file-size limit the kernel sends SIGXFSZ, whose default ends the program; ignored,
// the write fails as on a full disk. Either way nothing is left but the old file.
TEST_P(RenderCommandSizeLimit, LeavesTheOldFileAndNoTemporary)
{
    const SizeLimitCase& limit = GetParam();
    ScratchFolder folder;
    const std::string target = (folder / "ship.png").string();
    WriteText(target, "old");
    RenderChild child;
    child.fileSizeLimit = 4096;
    child.fileSizeSignalIgnored = limit.signalIgnored;
    const RenderRun run =
        RunRender(limit.bands ? std::vector<std::string>{"--client", "20000x20000", "--full-grid",
                                                         "--threads", "4", target}
                              : std::vector<std::string>{target},
                  child);
    EXPECT_EQ(run.status, limit.status);
    EXPECT_EQ(run.err, *limit.says == '\0' ? std::string()
                                           : "burning-ship-render: cannot write \"" + target +
                                                 "\": " + limit.says + "\n");
    EXPECT_TRUE(ReadText(target) == "old") << "the old file, as it was";
    EXPECT_EQ(folder.Names(), std::set<std::string>{"ship.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Signal, RenderCommandSizeLimit,
    ::testing::Values(SizeLimitCase{"Ignored", true, 1, "File too large"},
                      SizeLimitCase{"Default", false, 128 + SIGXFSZ, ""},
                      SizeLimitCase{"IgnoredInBands", true, 1, "File too large", true},
                      SizeLimitCase{"DefaultInBands", false, 128 + SIGXFSZ, "", true}),
    NameOf<SizeLimitCase>);

struct MemoryLimit {
    const char* name;
    long bytes;
    bool threads64 = false; // --threads 64: a pool of its own beside the process's
};

void PrintTo(const MemoryLimit& limit, std::ostream* out)
{
    *out << limit.name;
}

class RenderCommandMemoryLimit : public ::testing::TestWithParam<MemoryLimit> {};

// The least that every render must succeed with: the libraries, one thread and its band.
constexpr long kEnoughForOneThread = 20'000'000;

// Under an address-space limit, threads start until their stacks no longer fit, then their bands'
// buffers cannot be had: the render goes on with fewer, down to one thread, and writes the same
// file; where even that cannot be, it says so, and leaves no file.
TEST_P(RenderCommandMemoryLimit, WritesTheSameFileOrSaysWhatRanOut)
{
    const MemoryLimit& limit = GetParam();
    RenderChild roomy;
    roomy.addressSpaceLimit = 100'000'000;
    if (RunRender({"--help"}, roomy).status != 0) {
        GTEST_SKIP() << "nothing starts under an address-space limit here (a sanitizer, qemu)";
    }
    ScratchFolder folder;
    std::vector<std::string> arguments{"--client", "4000x4000", "--full-grid"};
    if (limit.threads64) {
        arguments.insert(arguments.end(), {"--threads", "64"});
    }
    std::vector<std::string> unlimited = arguments;
    unlimited.push_back((folder / "unlimited.png").string());
    ASSERT_EQ(RunRender(unlimited).status, 0);
    const std::string expected = ReadText(folder / "unlimited.png");

    const std::string target = (folder / "ship.png").string();
    WriteText(target, "old");
    arguments.push_back(target);
    RenderChild child;
    child.addressSpaceLimit = limit.bytes;
    const RenderRun run = RunRender(arguments, child);
    if (limit.bytes >= kEnoughForOneThread) {
        EXPECT_EQ(run.status, 0) << run.err;
    }
    if (run.status == 0) {
        EXPECT_EQ(run.out + run.err, "");
        EXPECT_TRUE(ReadText(target) == expected) << "the file of the render without a limit";
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("burning-ship-render: out of memory for ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(ReadText(target) == "old") << "the old file, as it was";
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"ship.png", "unlimited.png"}));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RenderCommandMemoryLimit,
    ::testing::Values(MemoryLimit{"7MB", 7'000'000}, MemoryLimit{"8MB", 8'000'000},
                      MemoryLimit{"12MB", 12'000'000}, MemoryLimit{"16MB", 16'000'000},
                      MemoryLimit{"20MB", 20'000'000}, MemoryLimit{"30MB", 30'000'000},
                      MemoryLimit{"40MB", 40'000'000}, MemoryLimit{"60MB", 60'000'000},
                      MemoryLimit{"80MB", 80'000'000}, MemoryLimit{"100MB", 100'000'000},
                      MemoryLimit{"200MB", 200'000'000},
                      MemoryLimit{"40MBOn64Threads", 40'000'000, true},
                      MemoryLimit{"80MBOn64Threads", 80'000'000, true}),
    NameOf<MemoryLimit>);

struct Stop {
    const char* name;
    int signal;
};

void PrintTo(const Stop& stop, std::ostream* out)
{
    *out << stop.name;
}

class RenderCommandStopped : public ::testing::TestWithParam<Stop> {};

// Stopped while it draws, by any signal, even one that no program can catch, the render leaves
// the folder as it found it.
TEST_P(RenderCommandStopped, LeavesNoTemporaryAndTheOldFileWhole)
{
    const int signal = GetParam().signal;
    ScratchFolder folder;
    if (signal == SIGKILL && !TakesUnnamedFiles(folder)) {
        GTEST_SKIP() << folder.Path() << " takes no unnamed files: a named one outlives SIGKILL";
    }
    WriteText(folder / "ship.png", "old");
    // Far too large to finish before the signal, on however many CPUs.
    const pid_t pid =
        StartRender({"--client", "100000x100000", "--full-grid", (folder / "ship.png").string()});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!HasFileOpenIn(pid, folder.Path().string()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(HasFileOpenIn(pid, folder.Path().string())) << "the picture's file while it draws";
    kill(pid, signal);
    EXPECT_EQ(WaitForRender(pid), 128 + signal);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"ship.png"});
    EXPECT_TRUE(ReadText(folder / "ship.png") == "old") << "the old file, as it was";
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderCommandStopped,
                         ::testing::Values(Stop{"SIGINT", SIGINT}, Stop{"SIGTERM", SIGTERM},
                                           Stop{"SIGHUP", SIGHUP}, Stop{"SIGQUIT", SIGQUIT},
                                           Stop{"SIGUSR1", SIGUSR1}, Stop{"SIGALRM", SIGALRM},
                                           Stop{"SIGXCPU", SIGXCPU}, Stop{"SIGKILL", SIGKILL}),
                         NameOf<Stop>);

// The signals blocked on each thread of a process but the first, from /proc.
std::vector<unsigned long long> OtherThreadsBlocked(pid_t pid)
{
    std::vector<unsigned long long> blocked;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (task.path().filename() == std::to_string(pid)) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("SigBlk:")) {
                blocked.push_back(std::stoull(line.substr(7), nullptr, 16));
            }
        }
    }
    return blocked;
}

// The threads that draw leave every signal to the render's own thread, so that a signal that
// ends the render comes where the steps of the file hold signals, and cannot remove a file
// between two of them.
TEST(RenderCommand, OnlyItsFirstThreadTakesSignals)
{
    ScratchFolder folder;
    const pid_t pid = StartRender({"--client", "100000x100000", "--full-grid", "--threads", "3",
                                   (folder / "ship.png").string()});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<unsigned long long> blocked;
    while (blocked.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        blocked = OtherThreadsBlocked(pid);
    }
    EXPECT_GE(blocked.size(), 2U) << "threads beside the first";
    for (const unsigned long long mask : blocked) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGUSR1, SIGRTMIN}) {
            EXPECT_NE(mask & (1ULL << (signal - 1)), 0U) << "signal " << signal;
        }
    }
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitForRender(pid), 128 + SIGKILL);
}

TEST(RenderCommand, HelpThatCannotBeWrittenIsStatusOneWithAMessage)
{
    RenderChild child;
    child.standardOutput = "/dev/full";
    const RenderRun run = RunRender({"--help"}, child);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "burning-ship-render: cannot write the help: No space left on device\n");
}

enum class Ask { Picture, PictureInAMissingFolder, Help };

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
    Ask ask;
    int status;
};

void PrintTo(const ClosedCase& closed, std::ostream* out)
{
    *out << closed.name;
}

class RenderCommandClosedStreams : public ::testing::TestWithParam<ClosedCase> {};

// Started with standard streams closed, the render works as with them open on /dev/null.
TEST_P(RenderCommandClosedStreams, WorksAsWithThemOnDevNull)
{
    const ClosedCase& closed = GetParam();
    ScratchFolder folder;
    RenderChild child;
    child.closed = closed.closed;
    const std::vector<std::string> arguments =
        closed.ask == Ask::Help ? std::vector<std::string>{"--help"}
        : closed.ask == Ask::Picture
            ? std::vector<std::string>{(folder / "ship.png").string()}
            : std::vector<std::string>{(folder / "missing" / "ship.png").string()};
    const RenderRun run = RunRender(arguments, child);
    EXPECT_EQ(run.status, closed.status);
    if (closed.ask == Ask::Picture) {
        EXPECT_EQ(folder.Names(), std::set<std::string>{"ship.png"});
        EXPECT_NO_THROW((void)ReadPng(folder / "ship.png"));
    } else {
        EXPECT_TRUE(folder.Names().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RenderCommandClosedStreams,
    ::testing::Values(ClosedCase{"AllClosed", {0, 1, 2}, Ask::Picture, 0},
                      ClosedCase{
                          "AllClosedAndAFailure", {0, 1, 2}, Ask::PictureInAMissingFolder, 1},
                      ClosedCase{"ErrorClosedAndAFailure", {2}, Ask::PictureInAMissingFolder, 1},
                      ClosedCase{"OutputClosedForTheHelp", {1}, Ask::Help, 0}),
    NameOf<ClosedCase>);

} // namespace
