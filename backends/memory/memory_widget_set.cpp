// SPDX-License-Identifier: MIT
#include "backends/memory/memory_widget_set.h"

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/popup_menu.h"

namespace toolkit {

int NullTextRenderer::MeasureWidth(std::string_view text) const
{
    // Counts bytes, not characters: "abc" is 21 wide, and a single two-byte UTF-8 letter 14.
    return 7 * static_cast<int>(text.size());
}

MemoryFormPeer::MemoryFormPeer(TForm& form, const TextRenderer& text)
    : form_(form), controls_(form, text)
{
    controls_.PaintAll();
}

void MemoryFormPeer::Present(const Rect& /*dirty*/)
{
    ++presents_;
}

std::optional<std::size_t> MemoryFormPeer::ShowPopupMenu(const TPopupMenu& menu, Point at)
{
    PopupRequest request{&menu, at, {}};
    for (const TMenuItem* item : menu.Items()) {
        // Copied as text, so a later change to the menu leaves the record as it was; the menu
        // itself is only pointed to.
        request.captions.push_back(item->Caption());
    }
    popups_.push_back(std::move(request));
    return popupAnswer_;
}

void MemoryFormPeer::ControlChanged(TControl& control)
{
    controls_.ControlChanged(control);
}

void MemoryFormPeer::Resize(int width, int height)
{
    Deliver([&](DrawnControls& controls) {
        // The form takes its new size first, so that the controls are painted for that size.
        form_.ClientResized(width, height);
        controls.PaintAll();
    });
}

void MemoryFormPeer::RequestClose()
{
    Deliver([&](DrawnControls& /*controls*/) { form_.Close(); });
}

void MemoryFormPeer::Deliver(const std::function<void(DrawnControls&)>& event)
{
    form_.Application().HandleEvent([&] {
        event(controls_);
        // Skipped when the event throws, as the exception leaves the lambda before it.
        form_.Present();
    });
}

std::unique_ptr<FormPeer> MemoryWidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<MemoryFormPeer>(form, text_);
}

// There is no window system to wait on: events are what a test does between calls.
void MemoryWidgetSet::Run(TApplication& application)
{
    // Terminated is read before each round, so an application that has already ended runs no
    // further round.
    while (!application.Terminated() && application.ProcessAsyncCalls() > 0) {
    }
}

std::optional<std::string> MemoryWidgetSet::RunSaveDialog(const SaveDialogRequest& request)
{
    saveRequests_.push_back(request);
    // Cleared in the stored copy only: the record may outlive the window.
    saveRequests_.back().owner = nullptr;
    return saveAnswer_;
}

std::optional<std::string_view> MemoryWidgetSet::FindResource(std::string_view name) const
{
    const auto replaced = resources_.find(name);
    if (replaced == resources_.end()) {
        return WidgetSet::FindResource(name);
    }
    if (!replaced->second) {
        return std::nullopt;
    }
    // A view into the map's own string, good until SetResource is next called for this name.
    return std::string_view(*replaced->second);
}

void MemoryWidgetSet::SetResource(const std::string& name, std::optional<std::string> data)
{
    // A nullopt is stored, not erased: without an entry, FindResource would fall back to the
    // embedded resource.
    resources_[name] = std::move(data);
}

} // namespace toolkit
