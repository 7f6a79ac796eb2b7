// SPDX-License-Identifier: MIT
// The Windows back end, plugged into the program that links this file: Initialize makes a
// TWin32WidgetSet. A GUI program has no standard output to answer --help on, so the help lists
// no environment.
#include "win32_widget_set.h"

#include <memory>

namespace toolkit {
namespace {

std::unique_ptr<WidgetSet> CreateWin32WidgetSet()
{
    return std::make_unique<TWin32WidgetSet>();
}

const WidgetSetPlugIn kWin32(CreateWin32WidgetSet, {});

} // namespace
} // namespace toolkit
