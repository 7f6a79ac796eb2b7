// SPDX-License-Identifier: MIT
// burning-ship-render as a user runs it: its help, its statuses and messages, and the files it
// leaves, or leaves alone, when it cannot do what it is asked.
#include "png_reader.h"
#include "render_run.h"
#include "scratch_folder.h"
#include "toolkit/stored_layout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>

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
    const toolkit::Rect paint = toolkit::ReadStoredLayout("TFORM1").BoundsOf("PaintBox1");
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
          {"--size", "5x5", out},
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

// Past the file-size limit, writes fail as on a full disk.
TEST(RenderCommand, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    ScratchFolder folder;
    WriteText(folder / "ship.png", "old");
    const RenderRun run = RunRender({(folder / "ship.png").string()}, 4096);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        Says(run, "cannot write \"" + (folder / "ship.png").string() + "\": File too large"))
        << run.err;
    EXPECT_EQ(ReadText(folder / "ship.png"), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"ship.png"});
}

TEST(RenderCommand, InterruptedRenderRemovesItsTemporaryFile)
{
    ScratchFolder folder;
    const pid_t pid =
        StartRender({"--client", "20000x20000", "--full-grid", (folder / "ship.png").string()});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (folder.Names().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(folder.Names().size(), 1U) << "the temporary file while it draws";
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForRender(pid), 128 + SIGTERM);
    EXPECT_TRUE(folder.Names().empty());
}

} // namespace
