// SPDX-License-Identifier: MIT
// The in-memory back end, plugged into the program that links this file: Initialize makes a
// MemoryWidgetSet. No window system, so no environment to read.
#include "backends/memory/memory_widget_set.h"

#include <memory>

namespace toolkit {
namespace {

std::unique_ptr<WidgetSet> CreateMemoryWidgetSet()
{
    return std::make_unique<MemoryWidgetSet>();
}

const WidgetSetPlugIn kMemory(CreateMemoryWidgetSet, {});

} // namespace
} // namespace toolkit
