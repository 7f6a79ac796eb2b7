// SPDX-License-Identifier: MIT
// Which Qt platform plugin the program runs on, chosen before Qt starts: Qt ends a program that
// cannot open its platform by aborting, so the display is tried here first and a failure becomes
// an Exception that names what was tried.
#pragma once

#include <string>

namespace toolkit {

struct QtPlatform {
    // As Qt's -platform argument takes it: "wayland", "xcb:option", or a ;-separated list of
    // them that Qt tries in turn.
    std::string plugin;
    std::string display; // the display of the first, for messages: ":1", "wayland-0"
    bool wayland = false;
};

// QT_QPA_PLATFORM when set (each of its ;-separated names in turn), else the Wayland compositor
// that WAYLAND_DISPLAY names, then the X server that DISPLAY names: the first that answers and
// those after it that do. Plugins without a display of their own are left to Qt to try. Throws
// Exception when none of them can be reached.
[[nodiscard]] QtPlatform ChooseQtPlatform();

} // namespace toolkit
