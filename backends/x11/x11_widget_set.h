// SPDX-License-Identifier: MIT
// The X11 back end: the connection to the X server, the event loop, and the windows it makes.
#pragma once

#include "toolkit/widget_set.h"
#include "xft_text_renderer.h"

#include <memory>

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class WindowVisual;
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

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    using DisplayHandle = std::unique_ptr<_XDisplay, DisplayCloser>;

    [[nodiscard]] static DisplayHandle OpenDisplay();
    void Dispatch(_XEvent& event);
    [[nodiscard]] X11FormPeer* FindPeer(unsigned long window) const;

    DisplayHandle display_;
    // Freed before the display is closed.
    std::unique_ptr<WindowVisual> visual_;
    XftTextRenderer text_;
};

} // namespace toolkit
