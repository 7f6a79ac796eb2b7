// SPDX-License-Identifier: MIT
// The real program in a real window on a private X server, driven with real input and compared
// with the expected picture: one fixture for every suite, whichever way it starts the program.
#pragma once

#include "expected_picture.h"
#include "main_layout.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// How a suite starts the program, and how long it may take to show a window and a picture.
struct Launch {
    std::vector<std::string> command; // the program, or wine and the .exe
    std::chrono::milliseconds windowTimeout = kWindowTimeout;
    std::chrono::milliseconds pictureTimeout = kWindowTimeout;
    // The X server's screen, "WxHxD", and its further options.
    std::string screen = "1280x1024x24";
    std::vector<std::string> serverOptions = {};
};

// The window unmapped and mapped again, at the size it had or resized while unmapped.
struct Remap {
    const char* name = "";
    int width = 0; // 0: the size it had
    int height = 0;
};

// The cases each suite runs (::testing::ValuesIn(kRemaps), named by RemapName).
inline constexpr std::array<Remap, 2> kRemaps{{{"SameSize"}, {"ResizedWhileUnmapped", 1000, 700}}};

void PrintTo(const Remap& remap, std::ostream* out);
std::string RemapName(const ::testing::TestParamInfo<Remap>& remap);

// Waits until the part of the paint area inside the client area shows the picture that a click
// makes at this client size; returns how many of its pixels differ when the wait ends.
int WaitForPicture(const XTestClient& client, int clientWidth, int clientHeight,
                   std::chrono::milliseconds timeout);

class RealWindowTest : public ::testing::Test {
protected:
    explicit RealWindowTest(Launch launch) : launch_(std::move(launch)) {}

    // Starts the program, these arguments after the launch's command, and waits until exactly
    // one window of it shows.
    void Start(const std::vector<std::string>& arguments = {});
    // The same with a command of its own in place of the launch's.
    void StartCommand(std::vector<std::string> command);

    // Clicks the button at its centre.
    void ClickButton();
    // Unmaps the window, resizes it as the case says and maps it again, then waits until it
    // shows; returns the client size it should have.
    toolkit::Point Remapped(const Remap& remap);
    // Waits until the paint area shows the picture that a click makes at this client size.
    void ExpectPicture(int clientWidth, int clientHeight);
    void ExpectPicture() { ExpectPicture(Layout().clientWidth, Layout().clientHeight); }

    [[nodiscard]] bool Running() const { return !program_->Wait(std::chrono::milliseconds(0)); }
    [[nodiscard]] static const MainLayout& Layout() { return StoredMainLayout(); }

    Launch launch_;
    VirtualXServer server_{launch_.screen, launch_.serverOptions};
    std::unique_ptr<ProgramProcess> program_;
    std::unique_ptr<XTestClient> client_;
};
