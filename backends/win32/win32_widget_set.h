// SPDX-License-Identifier: MIT
// The Windows back end: each form is a Win32 window with native push buttons, its paint area
// shown from the form's retained surface through GDI. win32_plug_in.cpp plugs it into the
// program; start at the TWin32WidgetSet constructor in the .cpp.
#pragma once

#include "toolkit/widget_set.h"

#include <atomic>

struct HWND__;

namespace toolkit {

class TWin32WidgetSet : public WidgetSet {
public:
    // Registers the window classes and joins COM's single-threaded apartment, which the common
    // item dialog needs; throws Exception when Windows refuses a class or the wake-up window.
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

    // The common item dialog (IFileSaveDialog), where COM could be started.
    [[nodiscard]] bool HasSaveDialog() const override { return com_; }
    [[nodiscard]] std::optional<std::string>
    RunSaveDialog(const SaveDialogRequest& request) override;
    [[nodiscard]] bool HasClipboard() const override { return true; }
    // As a device-independent bitmap (CF_DIB) and as PNG, which programs that keep the full
    // colours prefer.
    void SetClipboardImage(PixelImage image) override;
    // Posts a message to a window of the set's own, which every loop dispatches, the menus' and
    // dialogs' included.
    void WakeForAsyncCalls() noexcept override;

    // The set's window procedure, for the wake-up message.
    void Woken();

private:
    bool com_ = false;
    // A message-only window, made before any thread can wake it and kept until the set goes;
    // it also owns what the set puts on the clipboard.
    HWND__* messages_ = nullptr;
    // One wake-up message in the queue at a time.
    std::atomic<bool> wakePosted_{false};
    // Set by Run, on the loop's thread, the only one that reads it.
    TApplication* application_ = nullptr;
};

} // namespace toolkit
