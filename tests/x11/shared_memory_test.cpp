// SPDX-License-Identifier: MIT
// The two ways the picture reaches the X server: a shared memory segment (MIT-SHM) where the
// server offers it, requests through the connection where it does not, as on a remote display.
// Either way the screen shows the exact picture, and however the program ends, its segment goes
// with it.
#include "covering_window.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Path {
    const char* name;
    std::vector<std::string> serverOptions;
    const char* host; // before the display's number in the program's DISPLAY
    int segments;     // the program's, while its window shows
};

void PrintTo(const Path& path, std::ostream* out)
{
    *out << path.name;
}

// Over TCP the server offers MIT-SHM but may be another machine: the program does not offer it a
// segment, and the server would refuse one whose owner it cannot check.
const Path kPaths[] = {
    {"SharedMemory", {}, "", 1},
    {"Requests", {"-extension", "MIT-SHM"}, "", 0},
    {"RequestsOverTcp", {"-listen", "tcp"}, "localhost", 0},
};

// The System V shared memory segments that this process made and that still exist, marked for
// removal or not: /proc/sysvipc/shm lists each with its creator's pid.
int SegmentsMadeBy(pid_t pid)
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the column names
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long long key = 0;
        long long id = 0;
        std::string perms;
        unsigned long long size = 0;
        pid_t creator = 0;
        if (fields >> key >> id >> perms >> size >> creator && creator == pid) {
            ++count;
        }
    }
    return count;
}

// The segments the program made once the server has let go of them: a segment marked for removal
// is listed until its last user detaches, and the server detaches a killed client's only when it
// sees the connection closed.
int SegmentsLeftBy(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = SegmentsMadeBy(pid);
    while (count != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = SegmentsMadeBy(pid);
    }
    return count;
}

// The program on a path's server, reached as the path says.
class PathTest : public RealWindowTest {
protected:
    explicit PathTest(Path path)
        : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM},
                                kWindowTimeout,
                                kWindowTimeout,
                                "1280x1024x24",
                                path.serverOptions}),
          path_(std::move(path))
    {}

    void StartOnPath()
    {
        StartCommand({"env", std::string("DISPLAY=") + path_.host + server_.Display(),
                      BURNING_SHIP_PROGRAM});
    }

    Path path_;
};

class SharedMemoryTest : public PathTest, public ::testing::WithParamInterface<Path> {
protected:
    SharedMemoryTest() : PathTest(GetParam()) {}
};

TEST_P(SharedMemoryTest, ShowsTheExactPictureAndShowsItAgainWhereUncovered)
{
    StartOnPath();
    ClickButton();
    ExpectPicture();
    EXPECT_EQ(SegmentsMadeBy(program_->Pid()), GetParam().segments);

    // Across the paint area's edge and the button: parts of both to copy again.
    const WindowPlace place = client_->Place();
    const toolkit::Rect area = Layout().paintArea;
    {
        const CoveringWindow cover({place.x + area.left + 200, place.y + area.bottom - 100,
                                    place.x + area.right - 100, place.y + place.height});
        client_->Click(Layout().ButtonCentre().x, Layout().ButtonCentre().y);
    }
    ExpectPicture();
    EXPECT_TRUE(Running()) << program_->StandardError();
}

// How the program ends, and the exit status it ends with.
struct Ending {
    const char* name;
    int status; // 128 + the signal for a signal
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

const Ending kEndings[] = {
    {"ServerLost", 1},
    {"WindowClosed", 0},
    {"Killed", 128 + SIGKILL},
};

class SegmentLifeTest : public PathTest,
                        public ::testing::WithParamInterface<std::tuple<Path, Ending>> {
protected:
    SegmentLifeTest() : PathTest(std::get<0>(GetParam())) {}
};

TEST_P(SegmentLifeTest, NoSegmentOutlivesTheProgram)
{
    const auto& [path, ending] = GetParam();
    StartOnPath();
    ClickButton();
    ExpectPicture();
    const pid_t pid = program_->Pid();
    ASSERT_EQ(SegmentsMadeBy(pid), path.segments);

    const std::string name = ending.name;
    if (name == "ServerLost") {
        // The test's own connection would take the test process down with the server.
        client_.reset();
        server_.Kill();
    } else if (name == "WindowClosed") {
        client_->RequestClose();
    } else {
        kill(pid, SIGKILL);
    }
    const std::optional<int> status = program_->Wait(kWindowTimeout);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, ending.status) << program_->StandardError();
    EXPECT_EQ(SegmentsLeftBy(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, SharedMemoryTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& param) {
                             return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Paths, SegmentLifeTest,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kEndings)),
                         [](const ::testing::TestParamInfo<std::tuple<Path, Ending>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    std::get<1>(param.param).name;
                         });

} // namespace
