// SPDX-License-Identifier: MIT
// The Qt back end: each form is a QWidget window with native QPushButtons, its paint area shown
// from the form's retained surface. Runs on whichever platform Qt has here (Wayland, X11).
// qt_plug_in.cpp plugs it into the program; start at the QtWidgetSet constructor in the .cpp.
#pragma once

#include "qt_platform.h"
#include "toolkit/widget_set.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QObject;

namespace toolkit {

class QtFormPeer;

class QtWidgetSet : public WidgetSet {
public:
    // Chooses the platform and starts Qt on it; throws Exception when no display can be reached.
    QtWidgetSet();
    ~QtWidgetSet() override;

    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override;
    void ShowWarning(std::string_view message) override;

    [[nodiscard]] bool HasSaveDialog() const override { return true; }
    [[nodiscard]] std::optional<std::string>
    RunSaveDialog(const SaveDialogRequest& request) override;
    [[nodiscard]] bool HasClipboard() const override { return true; }
    void SetClipboardImage(PixelImage image) override;
    void WakeForAsyncCalls() noexcept override;

private:
    void TearDown();
    // On the loop's thread, at a wake: the calls queued so far.
    void RunAsyncCalls();

    QtPlatform platform_;
    // Qt keeps referring to the arguments it was started with.
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QApplication> qt_;

    // The application whose loop runs; null outside Run, when wakes wait for it.
    TApplication* running_ = nullptr;
    // Lives on the loop's thread: wakes from other threads are queued calls on it. Guarded by
    // wakeMutex_ for those threads, as it goes at the end.
    std::unique_ptr<QObject> wakeReceiver_;
    std::mutex wakeMutex_;
    // One wake waits in Qt's queue at a time, however many calls are queued behind it.
    std::atomic<bool> wakePending_ = false;
};

} // namespace toolkit
