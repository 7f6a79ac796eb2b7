// SPDX-License-Identifier: MIT
// The Qt window of a form: a resizable top-level QWidget whose client area shows the form's
// surface, with a native QPushButton for each of the form's buttons and a QLabel for each label.
// The window hands Qt's mouse, wheel, keys and context-menu events to the form.
#pragma once

#include "toolkit/widget_set.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace toolkit {

class FormWindow;
class QtWidgetSet;
class TLabel;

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
    [[nodiscard]] std::optional<std::size_t> ShowPopupMenu(const TPopupMenu& menu,
                                                           Point at) override;
    void ControlChanged(TControl& control) override;

    // The window, for the dialogs it owns; null once destroyed.
    [[nodiscard]] QWidget* Window() const;
    // The window and its controls go; the peer does nothing from then on.
    void DestroyWindow();

private:
    void CreateButtons();
    void CreateLabels();

    TForm& form_;
    QtWidgetSet& widgets_;
    std::unique_ptr<FormWindow> window_;
    // Children of the window, destroyed before it.
    std::vector<std::unique_ptr<QPushButton>> buttons_;
    struct LabelWidget {
        TLabel* label;
        std::unique_ptr<QLabel> widget;
    };
    std::vector<LabelWidget> labels_;
};

} // namespace toolkit
