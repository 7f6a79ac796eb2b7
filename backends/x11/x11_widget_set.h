// SPDX-License-Identifier: MIT
// The X11 back end: the connection to the X server, the event loop, and the windows it makes.
#pragma once

#include "toolkit/widget_set.h"
#include "xft_text_renderer.h"

#include <atomic>
#include <functional>
#include <memory>

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class WindowVisual;
class X11Clipboard;
class X11FormPeer;

class X11WidgetSet : public WidgetSet {
public:
    // Connects to the display that DISPLAY names; throws Exception when it cannot be used.
    X11WidgetSet();
    ~X11WidgetSet() override;

    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override;
    void ShowWarning(std::string_view message) override;

    [[nodiscard]] bool HasClipboard() const override { return true; }
    void SetClipboardImage(PixelImage image) override;
    void WakeForAsyncCalls() noexcept override;

    // Something to be seen to: intercept may take an event before its window does (a menu
    // open over the windows takes its own); returns true when it did.
    using Intercept = std::function<bool(_XEvent& event)>;
    // Waits for the next event or for queued calls, and handles that one thing: the step of Run,
    // and of the loops nested in it while a menu is open.
    void HandleNext(TApplication& application, const Intercept& intercept = {});
    // The server time of the last event that carried one: what a selection is taken at.
    [[nodiscard]] unsigned long LastEventTime() const { return lastEventTime_; }

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    using DisplayHandle = std::unique_ptr<_XDisplay, DisplayCloser>;

    [[nodiscard]] static DisplayHandle OpenDisplay();
    void Dispatch(_XEvent& event);
    [[nodiscard]] X11FormPeer* FindPeer(unsigned long window) const;
    void NoteTime(const _XEvent& event);
    // Blocks until the server sends something or a thread wakes the loop.
    void WaitForInput() const;

    DisplayHandle display_;
    // Freed before the display is closed.
    std::unique_ptr<WindowVisual> visual_;
    XftTextRenderer text_;
    std::unique_ptr<X11Clipboard> clipboard_;
    // Written by WakeForAsyncCalls, which only sets the flag and writes the counter: both safe
    // from any thread and from a signal handler.
    int wakeFd_;
    std::atomic<bool> woken_{false};
    unsigned long lastEventTime_ = 0;
};

} // namespace toolkit
