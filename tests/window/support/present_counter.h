// SPDX-License-Identifier: MIT
// Counts the images the program puts over the whole paint area of its window, as the X server's
// DAMAGE extension reports them: each click's picture is one, so clicks handled can be counted.
// The damage that watching starts with, and a resize's repaint of the whole window, count too.
#pragma once

#include "toolkit/geometry.h"

#include <chrono>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's name

class PresentCounter {
public:
    // Watches the window from a connection of its own, from now on.
    PresentCounter(unsigned long window, const toolkit::Rect& area);
    ~PresentCounter();
    PresentCounter(const PresentCounter&) = delete;
    PresentCounter& operator=(const PresentCounter&) = delete;
    PresentCounter(PresentCounter&&) = delete;
    PresentCounter& operator=(PresentCounter&&) = delete;

    // The images over the whole area reported so far.
    [[nodiscard]] int Count();
    // Waits until at least `count` were reported or the timeout ends; returns the count then.
    int WaitForCount(int count, std::chrono::milliseconds timeout);

private:
    _XDisplay* display_;
    toolkit::Rect area_;
    int eventBase_ = 0;
    int count_ = 0;
};
