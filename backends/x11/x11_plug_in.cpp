// SPDX-License-Identifier: MIT
// The X11 back end, plugged into the program that links this file: Initialize makes an
// X11WidgetSet, and --help lists the environment that it reads.
#include "x11_widget_set.h"

#include <memory>

namespace toolkit {
namespace {

std::unique_ptr<WidgetSet> CreateX11WidgetSet()
{
    return std::make_unique<X11WidgetSet>();
}

const WidgetSetPlugIn kX11(CreateX11WidgetSet, "  DISPLAY  the X display to open the window on\n");

} // namespace
} // namespace toolkit
