// SPDX-License-Identifier: MIT
// The Windows back end: each form is a Win32 window with native push buttons, its paint area
// shown from the form's retained surface through GDI. Start at CreateWidgetSet() in the .cpp.
#pragma once

#include "toolkit/widget_set.h"

#include <vector>

namespace toolkit {

class Win32FormPeer;

class TWin32WidgetSet : public WidgetSet {
public:
    // Registers the form window class; throws Exception when Windows refuses it.
    TWin32WidgetSet();
    ~TWin32WidgetSet() override;

    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override;
    void ShowWarning(std::string_view message) override;
    [[nodiscard]] std::optional<std::string_view>
    FindResource(std::string_view name) const override;
    [[nodiscard]] TColor ButtonFaceColor() const override;

    // The form windows that the message loop presents and routes dialog keys to.
    void Register(Win32FormPeer& peer);
    void Unregister(Win32FormPeer& peer);
    // Shows what the messages drew: the loop's step after each message.
    void PresentAll() const;

private:
    std::vector<Win32FormPeer*> peers_;
};

} // namespace toolkit
