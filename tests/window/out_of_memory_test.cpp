// SPDX-License-Identifier: MIT
// The real program when its address space runs out in the middle of handling an event.
#include "expected_picture.h"
#include "real_window_fixture.h"
#include "toolkit/application.h"
#include "visual_model.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace {

using namespace std::chrono_literals;

// The line, after the program's name, that each event which ran out of memory leaves.
constexpr const char* kDropped =
    ": out of memory: an event was dropped, and the window keeps what it showed";

// VmSize in KiB: the address space that the process holds now.
long AddressSpaceKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stol(line.substr(7));
        }
    }
    return -1;
}

// A 16-bit screen without MIT-SHM: each picture shown goes out in bands converted to the visual's
// format, each band through a buffer of about a mebibyte made for it.
class OutOfMemoryTest : public RealWindowTest {
protected:
    OutOfMemoryTest()
        : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM},
                                kWindowTimeout,
                                kWindowTimeout,
                                "1280x1024x16",
                                {"-extension", "MIT-SHM"}})
    {}

    // Waits until the paint area shows the picture of this client size, as the visual has it.
    void ExpectConvertedPicture(int clientWidth, int clientHeight)
    {
        const VisualModel model(client_->Window());
        const Image expected = model.Of(ExpectedPaintArea(clientWidth, clientHeight));
        const Capture shown = client_->WaitFor(
            ShownPaintArea(clientWidth, clientHeight),
            [&](const Capture& c) { return Mismatches(c, expected) == 0; }, kWindowTimeout);
        EXPECT_EQ(Mismatches(shown, expected), 0);
    }
};

// The limit leaves half a MiB more than the program holds once it has shown a picture, so that the
// next press's picture cannot be shown: the program says so in one line, drops that event and
// goes on; once the memory is there again, a resize and a press give the exact picture.
TEST_F(OutOfMemoryTest, EventThatRunsOutOfMemoryIsDroppedAndTheProgramGoesOn)
{
    // Blocks of 64 KiB and more each get a mapping of their own, made when asked for and gone
    // when freed: glibc would otherwise keep a freed band for the next, which the limit never sees.
    setenv("MALLOC_MMAP_THRESHOLD_", "65536", 1);
    Start();
    unsetenv("MALLOC_MMAP_THRESHOLD_");
    const pid_t pid = program_->Pid();
    ClickButton();
    ExpectConvertedPicture(Layout().clientWidth, Layout().clientHeight);
    // What the program holds once it has shown the picture and gone back to its events.
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));

    const long held = AddressSpaceKiB(pid);
    ASSERT_GT(held, 0);
    const auto bytes = static_cast<rlim_t>(held + 512L) * 1024;
    // The soft limit only, which the test may lift again.
    const rlimit limit{bytes, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);
    ClickButton();
    ASSERT_TRUE(program_->WaitForError(kDropped, kWindowTimeout)) << "no event ran out";
    ASSERT_TRUE(Running());

    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &unlimited, nullptr), 0);
    client_->Resize(1000, 700);
    ClickButton();
    ExpectConvertedPicture(1000, 700);
    client_->RequestClose();
    ASSERT_EQ(program_->Wait(10s), 0);
    // A line for each event that ran out (the button's press and its release each show
    // something), beside Xlib's own note that the server has no MIT-SHM.
    const std::string dropped = std::string(toolkit::TApplication::Identity().name) + kDropped;
    std::istringstream said(program_->StandardError());
    int drops = 0;
    for (std::string line; std::getline(said, line);) {
        if (line == dropped) {
            ++drops;
        } else {
            EXPECT_NE(line.find("extension \"MIT-SHM\" missing"), std::string::npos) << line;
        }
    }
    EXPECT_GE(drops, 1) << program_->StandardError();
}

} // namespace
