// SPDX-License-Identifier: MIT
// The test's own X connection: finds the program's window, drives it with real input through
// XTest and captures what the screen shows.
#pragma once

#include "image.h"
#include "toolkit/geometry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's name

// How long a window may take to show, and a picture to appear, on a loaded machine.
inline constexpr std::chrono::seconds kWindowTimeout{30};

// A captured part of the screen.
using Capture = Image;

struct WindowPlace {
    int x = 0; // of the client area, on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

class XTestClient {
public:
    XTestClient();
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;
    XTestClient(XTestClient&&) = delete;
    XTestClient& operator=(XTestClient&&) = delete;

    // Waits until a viewable top-level window of the process shows, in a window manager's frame
    // or not; returns how many there are.
    int WaitForWindows(pid_t pid, std::chrono::milliseconds timeout);
    [[nodiscard]] unsigned long Window() const { return window_; }
    [[nodiscard]] WindowPlace Place() const;
    [[nodiscard]] std::string Title() const;
    [[nodiscard]] std::string ClassHint() const;

    // How many windows the screen shows at its top level, each client's and the menus'.
    [[nodiscard]] int ShownTopLevels() const;
    // Waits until the count of top-level windows passes the check (a menu popped up, or went);
    // false when it does not by the timeout.
    [[nodiscard]] bool WaitForTopLevels(const std::function<bool(int)>& check,
                                        std::chrono::milliseconds timeout) const;

    // Waits until another client holds the keyboard (a menu that takes the keys has grabbed it);
    // false when none does by the timeout.
    [[nodiscard]] bool WaitForKeyboardGrab(std::chrono::milliseconds timeout) const;

    // Input as a user gives it, at client coordinates.
    void MovePointer(int x, int y);
    void Click(int x, int y);
    // The first pointer button pressed at (x, y) and held there, then let go where the pointer is.
    void Hold(int x, int y);
    void Release();
    // A click of another button (3: the right one) at (x, y).
    void ClickWith(unsigned button, int x, int y);
    // Notches of the wheel at (x, y): positive away from the user (button 4), negative towards.
    void Turn(int notches, int x, int y);
    // The first button pressed at one place, the pointer moved through the middle to the other,
    // and let go there.
    void Drag(toolkit::Point from, toolkit::Point to);
    void PressKey(const char* keysymName);
    // The keys pressed in order and let go in reverse: {"Control_L", "s"}.
    void Chord(std::initializer_list<const char*> keysymNames);
    // Printable ASCII, each character on its key, shifted where the layout puts it there.
    void Type(const std::string& text);

    // The keyboard focus given to the window, or taken from it to no window at all.
    void Focus();
    void Unfocus();

    void Unmap();
    void Map();
    void Resize(int width, int height);
    // The window's place on the screen, as a user would move it without a window manager.
    void Move(int x, int y);
    void RequestClose();

    // The part of the client area given, from the screen: pixel values of the window's visual,
    // 0x00RRGGBB on a 24-bit TrueColor one.
    [[nodiscard]] Capture Grab(const toolkit::Rect& rect) const;
    // Grabs until the check passes or the timeout ends; returns the last grab.
    Capture WaitFor(const toolkit::Rect& rect, const std::function<bool(const Capture&)>& check,
                    std::chrono::milliseconds timeout) const;
    // Sends the window an exposure of one pixel of its client area and waits until the program
    // draws that pixel alone again: it has then handled every event that the window was sent
    // before, and taken a size that holds the pixel. False when it did not by the timeout.
    [[nodiscard]] bool WaitUntilAnswered(std::chrono::milliseconds timeout,
                                         toolkit::Point pixel = {0, 0}) const;
    // Grabs until two grabs in a row agree, the drawing there settled, or the timeout ends.
    [[nodiscard]] Capture WaitForSettled(const toolkit::Rect& rect,
                                         std::chrono::milliseconds timeout) const;

private:
    [[nodiscard]] std::vector<unsigned long> WindowsOf(pid_t pid) const;
    void AddWindowsOf(pid_t pid, unsigned long parent, int depth,
                      std::vector<unsigned long>& found) const;

    _XDisplay* display_;
    unsigned long window_ = 0;
};
