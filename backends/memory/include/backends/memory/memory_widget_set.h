// SPDX-License-Identifier: MIT
// The in-memory back end: windows without a window system. A form's surface is the whole truth,
// so tests read the picture straight from it and drive the controls through the peer.
#pragma once

#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/pixel_image.h"
#include "toolkit/save_dialog.h"
#include "toolkit/widget_set.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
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

// A menu the program asked to show: where, and the captions as they stood.
struct PopupRequest {
    const TPopupMenu* menu = nullptr;
    Point at;
    std::vector<std::string> captions;
};

class MemoryFormPeer : public FormPeer {
public:
    MemoryFormPeer(TForm& form, const TextRenderer& text);

    [[nodiscard]] TForm& Form() const override { return form_; }
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    void Present(const Rect& dirty) override;
    // Records the request and answers what AnswerPopupMenus set.
    [[nodiscard]] std::optional<std::size_t> ShowPopupMenu(const TPopupMenu& menu,
                                                           Point at) override;
    void ControlChanged(TControl& control) override;

    // What the user picks in every menu shown from now on: an item's index, or nullopt to
    // dismiss it (the default).
    void AnswerPopupMenus(std::optional<std::size_t> choice) { popupAnswer_ = choice; }
    [[nodiscard]] const std::vector<PopupRequest>& PopupRequests() const { return popups_; }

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
    std::optional<std::size_t> popupAnswer_;
    std::vector<PopupRequest> popups_;
};

class MemoryWidgetSet : public WidgetSet {
public:
    [[nodiscard]] std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override;
    // Runs the calls queued so far, and those they queue, until none is left or the
    // application ends; then returns, as there is no window system to wait on.
    void Run(TApplication& application) override;
    void ShowError(std::string_view message) override { errors_.emplace_back(message); }
    void ShowWarning(std::string_view message) override { warnings_.emplace_back(message); }
    // The embedded resource, or the one that SetResource put in its place.
    [[nodiscard]] std::optional<std::string_view>
    FindResource(std::string_view name) const override;

    [[nodiscard]] bool HasSaveDialog() const override { return hasSaveDialog_; }
    // Records the request and answers what AnswerSaveDialogs set.
    [[nodiscard]] std::optional<std::string>
    RunSaveDialog(const SaveDialogRequest& request) override;
    [[nodiscard]] bool HasClipboard() const override { return true; }
    void SetClipboardImage(PixelImage image) override { clipboard_ = std::move(image); }
    void WakeForAsyncCalls() noexcept override { wakes_.fetch_add(1); }

    // What the user answers every save dialog from now on: a path, or nullopt to cancel (the
    // default).
    void AnswerSaveDialogs(std::optional<std::string> path) { saveAnswer_ = std::move(path); }
    // A back end without a dialog, as the lean X11 one.
    void SetSaveDialogAvailable(bool available) { hasSaveDialog_ = available; }
    // The dialogs shown, as asked; the owner window is not kept.
    [[nodiscard]] const std::vector<SaveDialogRequest>& SaveDialogRequests() const
    {
        return saveRequests_;
    }
    // The clipboard's picture, once one was set.
    [[nodiscard]] const std::optional<PixelImage>& ClipboardImage() const { return clipboard_; }
    // How often a thread asked the loop to wake for queued calls.
    [[nodiscard]] int AsyncWakes() const { return wakes_.load(); }

    // Replaces an embedded resource for this widget set; nullopt removes it.
    void SetResource(const std::string& name, std::optional<std::string> data);
    [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    NullTextRenderer text_;
    std::map<std::string, std::optional<std::string>, std::less<>> resources_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    bool hasSaveDialog_ = true;
    std::optional<std::string> saveAnswer_;
    std::vector<SaveDialogRequest> saveRequests_;
    std::optional<PixelImage> clipboard_;
    std::atomic<int> wakes_{0};
};

} // namespace toolkit
