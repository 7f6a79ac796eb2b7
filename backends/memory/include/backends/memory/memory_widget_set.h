// SPDX-License-Identifier: MIT
// The in-memory back end: windows without a window system. A form's surface is the whole truth,
// so tests read the picture straight from it and drive the controls through the peer.
#pragma once

#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/widget_set.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace toolkit {

// Text of fixed metrics that leaves no pixels, so pictures do not depend on fonts.
class NullTextRenderer : public TextRenderer {
public:
    [[nodiscard]] int Ascent() const override { return 10; }
    [[nodiscard]] int Descent() const override { return 3; }
    [[nodiscard]] int MeasureWidth(std::string_view text) const override;
    void Draw(TCanvas&, const Rect&, int, int, std::string_view, TColor) const override {}
};

class MemoryFormPeer : public FormPeer {
public:
    MemoryFormPeer(TForm& form, const TextRenderer& text);

    [[nodiscard]] TForm& Form() const override { return form_; }
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    void Present(const Rect& dirty) override;

    [[nodiscard]] bool Shown() const { return shown_; }
    [[nodiscard]] int PresentCount() const { return presents_; }
    [[nodiscard]] DrawnControls& Controls() { return controls_; }

    // What the window system would do: resize the client area, or ask the window to close.
    void Resize(int width, int height);
    void RequestClose();
    // An event for the controls, handed over as the real back ends hand theirs: through the
    // application, then what it drew shown.
    void Deliver(const std::function<void(DrawnControls&)>& event);

private:
    TForm& form_;
    DrawnControls controls_;
    bool shown_ = false;
    int presents_ = 0;
};

class MemoryWidgetSet : public WidgetSet {
public:
    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override { errors_.emplace_back(message); }
    void ShowWarning(std::string_view message) override { warnings_.emplace_back(message); }
    // The embedded resource, or the one that SetResource put in its place.
    [[nodiscard]] std::optional<std::string_view>
    FindResource(std::string_view name) const override;

    // Replaces an embedded resource for this widget set; nullopt removes it.
    void SetResource(const std::string& name, std::optional<std::string> data);
    [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    NullTextRenderer text_;
    std::map<std::string, std::optional<std::string>, std::less<>> resources_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

} // namespace toolkit
