// SPDX-License-Identifier: MIT
// The real program's start: with standard streams closed, under X resources that would change the
// size of its text, and the messages it stops with when it cannot start.
#include "program_process.h"
#include "real_window_fixture.h"
#include "toolkit/application.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The program as a shell starts it after running setup, e.g. `ulimit -n 4; exec burning-ship`.
std::vector<std::string> ShellStarted(const std::string& setup,
                                      const std::string& redirections = "")
{
    return {"/bin/sh", "-c", setup + " exec \"$0\" " + redirections, BURNING_SHIP_PROGRAM};
}

// A fontconfig configuration without a single font directory.
std::string EmptyFontconfigFile()
{
    // One per test process: ctest runs the cases at once, and a file rewritten while another
    // program reads it would look like no configuration at all, which finds the system's fonts.
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                                       ("startup-test-fonts-" + std::to_string(getpid()) + ".conf");
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    return path.string();
}

[[nodiscard]] std::string Prefixed(const std::string& message)
{
    return std::string(toolkit::TApplication::Identity().name) + ": " + message;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct ClosedStreams {
    const char* name;
    const char* redirections;
};

void PrintTo(const ClosedStreams& closed, std::ostream* out)
{
    *out << closed.redirections;
}

const ClosedStreams kClosedStreams[] = {
    {"Input", "<&-"},
    {"Output", ">&-"},
    {"Error", "2>&-"},
    {"All", "<&- >&- 2>&-"},
};

class ClosedStreamsTest : public RealWindowTest, public testing::WithParamInterface<ClosedStreams> {
protected:
    ClosedStreamsTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

// A closed descriptor would become the X connection, and the first message written to standard
// error would go into it. Fontconfig writes some as the font is opened, before the window shows,
// when its configuration file is not one.
TEST_P(ClosedStreamsTest, WindowDrawsAndCloses)
{
    StartCommand(ShellStarted("export FONTCONFIG_FILE=/dev/null;", GetParam().redirections));
    ClickButton();
    ExpectPicture();
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(10s), 0);
}

// The font is looked for once the display is open, so its message comes after the connection.
TEST_P(ClosedStreamsTest, FailedStartEndsWithStatusOne)
{
    ProgramProcess program(ShellStarted("export FONTCONFIG_FILE='" + EmptyFontconfigFile() + "';",
                                        GetParam().redirections));
    EXPECT_EQ(program.Wait(10s), std::optional<int>(1));
}

INSTANTIATE_TEST_SUITE_P(Closed, ClosedStreamsTest, testing::ValuesIn(kClosedStreams),
                         [](const testing::TestParamInfo<ClosedStreams>& param) {
                             return std::string(param.param.name);
                         });

struct StartFailure {
    const char* name;
    std::string setup; // shell commands run before the program
    std::string message;
};

void PrintTo(const StartFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

// Needs the server for the font failures: fonts are looked for once the display is open.
class StartFailureTest : public testing::TestWithParam<StartFailure> {
protected:
    VirtualXServer server_;
};

// Fontconfig may add lines of its own; the program's is one line, the last, with its name first.
TEST_P(StartFailureTest, SaysWhyInOneLineAndEndsWithStatusOne)
{
    ProgramProcess program(ShellStarted(GetParam().setup));
    EXPECT_EQ(program.Wait(10s), std::optional<int>(1));
    const std::vector<std::string> lines = Lines(program.StandardError());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Prefixed(GetParam().message));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("Fontconfig", 0), 0U) << "not fontconfig's: " << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StartFailureTest,
    testing::Values(
        StartFailure{"DisplayUnset", "unset DISPLAY;", "cannot open display: DISPLAY is not set"},
        StartFailure{"DisplayEmpty", "export DISPLAY=;",
                     "cannot open display: DISPLAY is set but empty"},
        StartFailure{"DisplayWithoutServer", "export DISPLAY=:59999;",
                     "cannot open display \":59999\""},
        StartFailure{"NoFonts", "export FONTCONFIG_FILE='" + EmptyFontconfigFile() + "';",
                     "cannot open the font \"sans-serif-9\": no font matches it; is fontconfig "
                     "configured, and is a font installed?"},
        // Descriptors 0 to 2 and the X connection: fontconfig can open no file.
        StartFailure{"TooFewDescriptors", "exec 3>&-; ulimit -n 4;",
                     "cannot open the font \"sans-serif-9\": too many open files"}),
    [](const testing::TestParamInfo<StartFailure>& param) {
        return std::string(param.param.name);
    });

// X resources that scale Xft's text; the program's controls are laid out in pixels.
struct Resources {
    const char* name;
    const char* text;
};

void PrintTo(const Resources& resources, std::ostream* out)
{
    *out << resources.text;
}

const Resources kResources[] = {
    {"Dpi192", "Xft.dpi:\t192\n"},
    {"Dpi48", "Xft.dpi:\t48\n"},
    {"Scale2", "Xft.scale:\t2\n"},
};

class FontResolutionTest : public RealWindowTest, public testing::WithParamInterface<Resources> {
protected:
    FontResolutionTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // The button at rest, without the focus, once two grabs in a row agree; then the program
    // closed.
    Capture ButtonAtStart()
    {
        Start();
        client_->MovePointer(-100, 300);
        // A window learns of the focus's leaving only once it had been given it.
        client_->Focus();
        client_->Unfocus();
        Capture last;
        Capture button = client_->WaitFor(
            Layout().button,
            [&](const Capture& c) {
                const bool same = c.pixels == last.pixels;
                last = c;
                return same && c.At(0, 0) == 0xADADADU; // the border of the button at rest
            },
            kWindowTimeout);
        client_->RequestClose();
        EXPECT_EQ(program_->Wait(10s), 0);
        return button;
    }

    // The root window's RESOURCE_MANAGER, which Xlib reads when a program opens the display.
    void SetResources(const std::string& text) const
    {
        Display* display = XOpenDisplay(server_.Display().c_str());
        ASSERT_NE(display, nullptr);
        XChangeProperty(display, XDefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XCloseDisplay(display);
    }
};

TEST_P(FontResolutionTest, ButtonLooksAsWithoutTheResource)
{
    const Capture plain = ButtonAtStart();
    SetResources(GetParam().text);
    const Capture scaled = ButtonAtStart();
    EXPECT_EQ(Differences(scaled, plain), 0) << "the caption's pixels changed";
}

INSTANTIATE_TEST_SUITE_P(Resources, FontResolutionTest, testing::ValuesIn(kResources),
                         [](const testing::TestParamInfo<Resources>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
