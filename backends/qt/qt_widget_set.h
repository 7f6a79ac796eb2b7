// SPDX-License-Identifier: MIT
// The Qt back end: each form is a QWidget window with native QPushButtons, its paint area shown
// from the form's retained surface. Runs on whichever platform Qt has here (Wayland, X11).
// qt_plug_in.cpp plugs it into the program; start at the QtWidgetSet constructor in the .cpp.
#pragma once

#include "qt_platform.h"
#include "toolkit/widget_set.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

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

private:
    void TearDown();

    QtPlatform platform_;
    // Qt keeps referring to the arguments it was started with.
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QApplication> qt_;
};

} // namespace toolkit
