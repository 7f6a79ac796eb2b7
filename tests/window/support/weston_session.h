// SPDX-License-Identifier: MIT
// The Qt program on a Wayland compositor of its own, with no X display: weston's headless back end
// rendering in software under its desktop shell, and a session bus of its own for AT-SPI, through
// which the button is pressed. The compositor tells where it placed the window, under which title
// and application id, and its screenshot shows what the program drew there.
#pragma once

#include "image.h"
#include "program_process.h"
#include "toolkit/geometry.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The program's window as the compositor's scene graph shows it.
struct PlacedWindow {
    std::string label;    // "top-level window '<title>' of <application id>"
    toolkit::Rect opaque; // the client area: Qt marks it opaque, the decorations around it not
};

class WestonSession {
public:
    // Starts the session bus and weston, and points the environment at them, with no X display.
    WestonSession();
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;
    WestonSession(WestonSession&&) = delete;
    WestonSession& operator=(WestonSession&&) = delete;

    // Why the session could not start, if it could not.
    [[nodiscard]] const std::optional<std::string>& Failure() const { return failure_; }

    // Turns accessibility on, as a screen reader does; its output when it fails.
    [[nodiscard]] std::optional<std::string> EnableAccessibility() const;
    // Waits until the compositor shows a window of the process; nullopt when none by the timeout.
    [[nodiscard]] static std::optional<PlacedWindow>
    WaitForWindow(ProgramProcess& program, std::chrono::milliseconds timeout);
    [[nodiscard]] static std::string SceneGraph();
    // Does the button's press action through AT-SPI; its output when it fails.
    [[nodiscard]] static std::optional<std::string> Press(pid_t pid);
    // The whole output, or an empty image when the screenshooter fails.
    [[nodiscard]] Image Screenshot() const;

private:
    std::filesystem::path runtime_;
    std::unique_ptr<ProgramProcess> bus_;
    std::unique_ptr<ProgramProcess> weston_;
    std::optional<std::string> failure_;
};
