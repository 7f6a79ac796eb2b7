// SPDX-License-Identifier: MIT
// A window manager on the test's X server, as a desktop starts it, and a connection that watches
// windows as the manager changes them: waits wake on the events it selects, not on a clock.
#pragma once

#include "program_process.h"
#include "toolkit/geometry.h"

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's name

class WindowWatcher {
public:
    WindowWatcher();
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;
    WindowWatcher(WindowWatcher&&) = delete;
    WindowWatcher& operator=(WindowWatcher&&) = delete;

    [[nodiscard]] _XDisplay* Connection() const { return display_; }
    [[nodiscard]] unsigned long Root() const;

    // Changes to the window's properties, state, place and focus wake the waits from now on.
    void Watch(unsigned long window);
    // Checks again at each event until the check passes or the timeout ends.
    bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout);

    // ICCCM's WM_STATE as the manager sets it.
    [[nodiscard]] bool Normal(unsigned long window) const;
    [[nodiscard]] bool Iconic(unsigned long window) const;
    [[nodiscard]] bool Viewable(unsigned long window) const;
    [[nodiscard]] unsigned long Parent(unsigned long window) const;
    // The window's frame: its ancestor that is a child of the root, or the window itself.
    [[nodiscard]] unsigned long Frame(unsigned long window) const;
    // The outer top-left corner of the window, border included, on the screen.
    [[nodiscard]] toolkit::Point Corner(unsigned long window) const;

    // Whether the window has the keyboard focus.
    [[nodiscard]] bool HasFocus(unsigned long window) const;

    // Maps a window of the watcher's own at this place on the screen and gives it the keyboard
    // focus; false when it did not have it by the timeout. The window goes with the watcher.
    bool FocusOwnWindow(const toolkit::Rect& rect, std::chrono::milliseconds timeout);

    // Asks the manager to minimise the window; a client restores it by mapping it again.
    void Iconify(unsigned long window);
    void Restore(unsigned long window);

private:
    [[nodiscard]] std::optional<long> State(unsigned long window) const;

    _XDisplay* display_;
};

// A window manager's command, with its own default configuration.
struct WindowManagerCommand {
    const char* name;
    std::vector<std::string> command;
};

inline void PrintTo(const WindowManagerCommand& manager, std::ostream* out)
{
    *out << manager.name;
}

extern const WindowManagerCommand kOpenbox;
extern const WindowManagerCommand kIceWM;
extern const WindowManagerCommand kTwm;

class WindowManager {
public:
    // Starts the manager on the display of DISPLAY.
    explicit WindowManager(const WindowManagerCommand& manager);

    // Waits until the manager frames a window of the test's own: it may select the root's
    // redirection, and drop map requests, before its start is done.
    bool WaitUntilManaging(std::chrono::milliseconds timeout);
    // Ends the manager as a session does, with SIGTERM; the exit status, if it ended in time.
    std::optional<int> Exit(std::chrono::milliseconds timeout);

private:
    ProgramProcess process_;
};
