// SPDX-License-Identifier: MIT
// The Qt back end, plugged into the program that links this file: Initialize makes a QtWidgetSet,
// and --help lists the environment that Qt and its platform probes read.
#include "qt_widget_set.h"

#include <memory>
#include <string_view>

namespace toolkit {
namespace {

std::unique_ptr<WidgetSet> CreateQtWidgetSet()
{
    return std::make_unique<QtWidgetSet>();
}

constexpr std::string_view kEnvironmentHelp =
    "  QT_QPA_PLATFORM  the Qt platforms to try, separated by ';' (wayland, xcb, ...)\n"
    "  WAYLAND_DISPLAY  the Wayland compositor to open the window on, tried first\n"
    "  XDG_RUNTIME_DIR  the folder of the compositor's socket\n"
    "  DISPLAY          the X display, tried when there is no Wayland compositor\n"
    "  QT_SCALE_FACTOR  the scale of the window, its text and its picture, e.g. 1.5\n";

const WidgetSetPlugIn kQt(CreateQtWidgetSet, kEnvironmentHelp);

} // namespace
} // namespace toolkit
