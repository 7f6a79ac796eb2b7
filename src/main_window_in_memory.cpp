// SPDX-License-Identifier: MIT
#include "main_window_in_memory.h"

#include "backends/memory/memory_widget_set.h"
#include "toolkit/exceptions.h"
#include "toolkit/form_loader.h"

#include <memory>
#include <optional>
#include <string_view>

MainWindowInMemory::MainWindowInMemory()
    : application_(std::make_unique<toolkit::MemoryWidgetSet>())
{
    constexpr std::string_view kResource = "TFORM1";
    const std::optional<std::string_view> text = application_.Widgets().FindResource(kResource);
    if (!text) {
        throw toolkit::EResNotFound("Form resource TFORM1 not found");
    }
    // Loaded straight, not through CreateForm, so that its errors reach the caller as raised
    // rather than shown.
    form_ = toolkit::TForm::CreateNew<TForm1>(application_);
    toolkit::LoadForm(*form_, TForm1::Published(), *text, kResource);
}
