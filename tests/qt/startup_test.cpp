// SPDX-License-Identifier: MIT
// The Qt program's start where Qt alone would wait for ever or show nothing: a Wayland compositor
// or a session bus that accepts a connection and never answers, a platform list whose first entry
// cannot start, an X server without a visual that Qt draws in. Each ends with a window within
// seconds or with status 1 and a message.
#include "real_window_fixture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

// A Unix socket that takes connections into its backlog and never reads from them: a peer that
// is stopped, or hung.
class SilentSocket {
public:
    explicit SilentSocket(std::filesystem::path path) : path_(std::move(path))
    {
        std::filesystem::remove(path_);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(static_cast<char*>(address.sun_path), path_.c_str(),
                     sizeof(address.sun_path) - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 ||
            bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd_, 8) != 0) {
            ADD_FAILURE() << "cannot listen on " << path_;
        }
    }
    ~SilentSocket()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        std::filesystem::remove(path_);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    SilentSocket(SilentSocket&&) = delete;
    SilentSocket& operator=(SilentSocket&&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

std::filesystem::path TestFile(const std::string& name)
{
    return std::filesystem::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
}

class QtStartTest : public RealWindowTest {
protected:
    QtStartTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}, 20s}) {}

    // A press draws, and a close request ends the program with status 0; what it said on the way.
    std::string PressAndClose()
    {
        ClickButton();
        ExpectPicture();
        client_->RequestClose();
        EXPECT_EQ(program_->Wait(kWindowTimeout), 0);
        return program_->StandardError();
    }
};

TEST_F(QtStartTest, ACompositorThatNeverAnswersIsLeftForTheXServer)
{
    const SilentSocket compositor(TestFile("silent-wayland"));
    unsetenv("QT_QPA_PLATFORM");
    setenv("WAYLAND_DISPLAY", compositor.Path().c_str(), 1);
    Start();
    unsetenv("WAYLAND_DISPLAY");
    PressAndClose();
}

TEST_F(QtStartTest, ASessionBusThatNeverAnswersTurnsAccessibilityOff)
{
    const SilentSocket bus(TestFile("silent-bus"));
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.Path().string()).c_str(), 1);
    Start();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string said = PressAndClose();
    EXPECT_NE(said.find("does not answer: accessibility is off"), std::string::npos) << said;
}

TEST_F(QtStartTest, APlatformListIsTriedInTurn)
{
    setenv("QT_QPA_PLATFORM", "bogus;xcb", 1);
    Start();
    PressAndClose();
}

class EightBitServerTest : public RealWindowTest {
protected:
    EightBitServerTest()
        : RealWindowTest(
              Launch{{BURNING_SHIP_PROGRAM}, kWindowTimeout, kWindowTimeout, "1280x1024x8"})
    {}
};

// Qt paints nothing in an 8-bit palette: the program says so rather than show a black window.
TEST_F(EightBitServerTest, EndsWithAMessageNamingTheVisual)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ProgramProcess program({BURNING_SHIP_PROGRAM});
    EXPECT_EQ(program.Wait(kWindowTimeout), 1);
    EXPECT_NE(program.StandardError().find("has no TrueColor default visual of 16 bits or more"),
              std::string::npos)
        << program.StandardError();
}

} // namespace
