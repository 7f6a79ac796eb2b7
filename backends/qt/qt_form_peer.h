// SPDX-License-Identifier: MIT
// The Qt window of a form: a resizable top-level QWidget whose client area shows the form's
// surface, with a native QPushButton for each of the form's buttons.
#pragma once

#include "toolkit/widget_set.h"

#include <memory>
#include <vector>

class QPushButton;

namespace toolkit {

class FormWindow;
class QtWidgetSet;

class QtFormPeer : public FormPeer {
public:
    // Tells Qt's accessibility how to present form windows; once per program.
    static void InstallAccessibility();

    QtFormPeer(TForm& form, QtWidgetSet& widgets);
    ~QtFormPeer() override;

    [[nodiscard]] TForm& Form() const override { return form_; }
    void Show() override;
    void Hide() override;
    void Present(const Rect& dirty) override;

    // The window and its buttons go; the peer does nothing from then on.
    void DestroyWindow();

private:
    void CreateButtons();

    TForm& form_;
    QtWidgetSet& widgets_;
    std::unique_ptr<FormWindow> window_;
    // Children of the window, destroyed before it.
    std::vector<std::unique_ptr<QPushButton>> buttons_;
};

} // namespace toolkit
