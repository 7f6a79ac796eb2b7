// SPDX-License-Identifier: MIT
// The Windows back end: each form is a Win32 window with native push buttons, its paint area
// shown from the form's retained surface through GDI. win32_plug_in.cpp plugs it into the
// program; start at the TWin32WidgetSet constructor in the .cpp.
#pragma once

#include "toolkit/widget_set.h"

namespace toolkit {

class TWin32WidgetSet : public WidgetSet {
public:
    // Registers the form window class; throws Exception when Windows refuses it.
    TWin32WidgetSet();
    ~TWin32WidgetSet() override;

    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override;
    void ShowWarning(std::string_view message) override;
    // The .exe's resources: Windows keeps a program's data there.
    [[nodiscard]] std::optional<std::string_view>
    FindResource(std::string_view name) const override;
    [[nodiscard]] TColor ButtonFaceColor() const override;
};

} // namespace toolkit
