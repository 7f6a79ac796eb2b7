// SPDX-License-Identifier: MIT
// The Qt window of a form: a resizable top-level window whose client area shows the form's
// surface, with a native QPushButton for each of the form's buttons.
//
// On X11 the top-level is a bare native window that the X server fills with the form's colour,
// and the surface and buttons live in a child window only as large as the controls reach: Qt's
// backing store follows that child, not the window, so memory stays flat whatever the window's
// size. Elsewhere (Wayland, whose buffers are the window's size anyway) the form's widget is the
// top-level itself.
#pragma once

#include "toolkit/widget_set.h"

#include <memory>
#include <vector>

class QPushButton;

namespace toolkit {

class FormFrame;
class FormWindow;
class QtWidgetSet;

class QtFormPeer : public FormPeer {
public:
    // Tells Qt's accessibility how to present form windows; once per program.
    static void InstallAccessibility();

    QtFormPeer(TForm& form, QtWidgetSet& widgets);
    ~QtFormPeer() override;

    void Show() override;
    void Hide() override;
    void Present(const Rect& dirty) override;

    [[nodiscard]] TForm& Form() const { return form_; }
    // The window and its buttons go; the peer does nothing from then on.
    void DestroyWindow();

private:
    void CreateButtons();

    TForm& form_;
    QtWidgetSet& widgets_;
    // The X11 top-level that window_ is embedded in; none elsewhere. Outlives window_: Qt would
    // take the embedded window down with it.
    std::unique_ptr<FormFrame> frame_;
    std::unique_ptr<FormWindow> window_;
    // Children of the window, destroyed before it.
    std::vector<std::unique_ptr<QPushButton>> buttons_;
};

} // namespace toolkit
