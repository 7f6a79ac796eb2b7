// SPDX-License-Identifier: MIT
#include "toolkit/widget_set.h"

#include "toolkit/application.h"
#include "toolkit/embedded_resources.h"
#include "toolkit/form.h"
#include "toolkit/pixel_image.h"
#include "toolkit/save_dialog.h"

#include <algorithm>

namespace toolkit {

namespace {

// Null until a plug-in unit's static object is made; never made dynamically itself.
constinit const WidgetSetPlugIn* pluggedIn = nullptr;

} // namespace

std::optional<std::string_view> WidgetSet::FindResource(std::string_view name) const
{
    return FindEmbeddedResource(name);
}

std::optional<std::size_t> FormPeer::ShowPopupMenu(const TPopupMenu& /*menu*/, Point /*at*/)
{
    return std::nullopt;
}

void FormPeer::ControlChanged(TControl& /*control*/) {}

std::optional<std::string> WidgetSet::RunSaveDialog(const SaveDialogRequest& /*request*/)
{
    return std::nullopt;
}

// Taken by value for the overrides, which keep it.
void WidgetSet::SetClipboardImage(
    PixelImage /*image*/) // NOLINT(performance-unnecessary-value-param)
{}

void WidgetSet::Register(FormPeer& peer)
{
    peers_.push_back(&peer);
}

void WidgetSet::Unregister(const FormPeer& peer)
{
    std::erase(peers_, &peer);
}

void WidgetSet::PresentAll() const
{
    for (FormPeer* peer : peers_) {
        TForm& form = peer->Form();
        form.Application().HandleEvent([&form] { form.Present(); });
    }
}

WidgetSetPlugIn::WidgetSetPlugIn(Factory create, std::string_view environmentHelp) noexcept
    : create_(create), environmentHelp_(environmentHelp)
{
    pluggedIn = this;
}

const WidgetSetPlugIn* WidgetSetPlugIn::Plugged() noexcept
{
    return pluggedIn;
}

} // namespace toolkit
