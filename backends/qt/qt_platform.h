// SPDX-License-Identifier: MIT
// Which Qt platform plugin the program runs on, chosen before Qt starts: Qt ends a program that
// cannot open its platform by aborting, so the display is tried here first and a failure becomes
// an Exception that names what was tried.
#pragma once

#include <string>

namespace toolkit {

struct QtPlatform {
    std::string plugin;  // as Qt's -platform argument takes it: "wayland", "xcb:option", ...
    std::string display; // the display it connects to, for messages: ":1", "wayland-0"
    bool wayland = false;
};

// QT_QPA_PLATFORM when set (each of its ;-separated names in turn), else the Wayland compositor
// that WAYLAND_DISPLAY names, then the X server that DISPLAY names. Throws Exception when none of
// them can be reached.
[[nodiscard]] QtPlatform ChooseQtPlatform();

} // namespace toolkit
