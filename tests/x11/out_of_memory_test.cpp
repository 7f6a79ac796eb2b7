// SPDX-License-Identifier: MIT
// The real program when its address space runs out in the middle of handling an event.
#include "process_stats.h"
#include "real_window_fixture.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <iostream>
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

// The limit leaves 16 MiB more than the program holds once started. A surface for 4000 x 3000
// takes 48 MB, so a resize that allocates with the window size fails; one that does not, goes
// through. Either way the program goes on, with the picture it showed.
TEST_F(OutOfMemoryTest, EventThatRunsOutOfMemoryLeavesTheProgramAndItsPicture)
{
    Start();
    const pid_t pid = program_->Pid();
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));
    ClickButton();
    ExpectPicture();

    const long held = AddressSpaceKiB(pid);
    ASSERT_GT(held, 0);
    const auto bytes = static_cast<rlim_t>(held + 16L * 1024) * 1024;
    const rlimit limit{bytes, bytes};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);

    client_->Resize(4000, 3000);
    ASSERT_TRUE(WaitUntilIdle(pid, 200ms, 10s));
    ASSERT_TRUE(Running()) << program_->StandardError();
    ExpectPicture();

    client_->Resize(Layout().clientWidth, Layout().clientHeight);
    ClickButton();
    ExpectPicture();
    client_->RequestClose();
    ASSERT_EQ(program_->Wait(10s), 0);

    const std::string warnings = program_->StandardError();
    std::cout << "standard error: " << (warnings.empty() ? "(empty)\n" : warnings);
    if (!warnings.empty()) {
        EXPECT_EQ(warnings, std::string(toolkit::TApplication::Identity().name) +
                                ": out of memory: an event was dropped, and the window keeps what "
                                "it showed\n");
    }
}

} // namespace
