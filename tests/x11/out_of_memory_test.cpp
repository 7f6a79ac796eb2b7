// SPDX-License-Identifier: MIT
// The real program when its address space runs out in the middle of handling an event.
#include "process_stats.h"
#include "real_window_fixture.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace {

using namespace std::chrono_literals;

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

class OutOfMemoryTest : public RealWindowTest {
protected:
    OutOfMemoryTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

// Only the part of the client area that the controls reach keeps pixels: shrunk to 1 x 1, the
// window keeps almost none, and growing back needs 2 MB at once. The limit leaves half a MiB
// more than the program holds at 1 x 1, so that growth runs out of memory: the program says so
// in one line, drops that event and goes on; once the memory is there again, the next resize and
// press give the exact picture.
TEST_F(OutOfMemoryTest, EventThatRunsOutOfMemoryIsDroppedAndTheProgramGoesOn)
{
    Start();
    const pid_t pid = program_->Pid();
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));
    ClickButton();
    ExpectPicture();
    client_->Resize(1, 1);
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));

    const long held = AddressSpaceKiB(pid);
    ASSERT_GT(held, 0);
    const auto bytes = static_cast<rlim_t>(held + 512L) * 1024;
    // The soft limit only, which the test may lift again.
    const rlimit limit{bytes, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);
    client_->Resize(Layout().clientWidth, Layout().clientHeight);
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));
    ASSERT_TRUE(Running());

    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &unlimited, nullptr), 0);
    client_->Resize(1000, 700);
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));
    ClickButton();
    ExpectPicture(1000, 700);
    client_->RequestClose();
    ASSERT_EQ(program_->Wait(10s), 0);
    EXPECT_EQ(program_->StandardError(),
              std::string(toolkit::TApplication::Identity().name) +
                  ": out of memory: an event was dropped, and the window keeps what it showed\n");
}

} // namespace
