// SPDX-License-Identifier: MIT
// The two ways the picture reaches the X server: a shared memory segment (MIT-SHM) where the
// server offers it, requests through the connection where it does not, as on a remote display.
// Either way the screen shows the exact picture, and however the program ends, its segment goes
// with it. A segment the server stops reading leaves the picture to the requests.
#include "covering_window.h"
#include "real_window_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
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

struct Segment {
    pid_t creator = 0;
    int attachments = 0; // processes that have it attached
};

// The System V shared memory segments that exist, marked for removal or not, as
// /proc/sysvipc/shm lists them.
std::vector<Segment> Segments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the column names
    std::vector<Segment> segments;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long long key = 0;
        long long id = 0;
        std::string perms;
        unsigned long long size = 0;
        pid_t last = 0;
        Segment segment;
        if (fields >> key >> id >> perms >> size >> segment.creator >> last >>
            segment.attachments) {
            segments.push_back(segment);
        }
    }
    return segments;
}

// The segments that this process made and that still exist.
int SegmentsMadeBy(pid_t pid)
{
    const std::vector<Segment> segments = Segments();
    return static_cast<int>(std::count_if(segments.begin(), segments.end(),
                                          [pid](const Segment& s) { return s.creator == pid; }));
}

// How many processes have the program's one segment attached (the server and the program); 0
// when it has none or more than one.
int AttachmentsOf(pid_t pid)
{
    int found = 0;
    int attachments = 0;
    for (const Segment& segment : Segments()) {
        if (segment.creator == pid) {
            ++found;
            attachments = segment.attachments;
        }
    }
    return found == 1 ? attachments : 0;
}

bool WaitForAttachments(pid_t pid, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    while (AttachmentsOf(pid) != count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return AttachmentsOf(pid) == count;
}

int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// Another client frees the program's segment in the server: the server lets any client name
// another's resources, and the program's segment is among the ids it took after its window's.
// Every put of the program's after that fails.
void DetachSegmentsAfter(unsigned long window)
{
    Display* peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    const XErrorHandler before = XSetErrorHandler(IgnoreError);
    for (unsigned long id = window + 1; id <= window + 4096; ++id) {
        XShmSegmentInfo segment{};
        segment.shmseg = id;
        XShmDetach(peer, &segment);
    }
    XSync(peer, False);
    XSetErrorHandler(before);
    XCloseDisplay(peer);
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

class LostSegmentTest : public PathTest {
protected:
    LostSegmentTest() : PathTest(kPaths[0]) {}
};

TEST_F(LostSegmentTest, PicturesGoThroughTheConnectionOnceTheServerStopsReadingTheSegment)
{
    StartOnPath();
    const pid_t pid = program_->Pid();
    // The window's first showing made the segment, which the server attached.
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    ASSERT_TRUE(WaitForAttachments(pid, 2)) << "the program shares no segment";
    DetachSegmentsAfter(client_->Window());
    ASSERT_TRUE(WaitForAttachments(pid, 1)) << "the server still reads the segment";

    // The press's look is refused; the click's picture waits for it, then goes another way.
    ClickButton();
    ExpectPicture();
    ASSERT_FALSE(HasFailure()) << "the program waits for the server still";
    // And so does every picture after it, with no segment made again.
    const int width = Layout().clientWidth + 100;
    const int height = Layout().clientHeight + 50;
    client_->Resize(width, height);
    // The press follows the resize as a user's would: once the window has taken its new size.
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout, {width - 1, height - 1}));
    ClickButton();
    ExpectPicture(width, height);
    EXPECT_EQ(SegmentsLeftBy(pid), 0);

    client_->RequestClose();
    ASSERT_TRUE(program_->Wait(kWindowTimeout).has_value()) << "the program did not end";
    const std::string errors = program_->StandardError();
    const std::string warning = "images go through the connection from now on";
    const std::size_t first = errors.find(warning);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(warning, first + 1), std::string::npos) << "said more than once";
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
