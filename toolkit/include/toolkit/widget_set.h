// SPDX-License-Identifier: MIT
// The seam between the toolkit and a window system. Each back end implements these interfaces
// and the one factory function; the build links exactly one back end into a program.
#pragma once

#include "toolkit/non_copyable.h"

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <memory>
#include <optional>
#include <string_view>

namespace toolkit {

class TApplication;
class TForm;

// A form's window. It creates whatever the form's controls need on its side, shows the form's
// surface and forwards the window system's events to the form and its controls.
class FormPeer : NonCopyable {
public:
    virtual ~FormPeer() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Copies this part of the form's surface to the screen.
    virtual void Present(const Rect& dirty) = 0;
};

class WidgetSet : NonCopyable {
public:
    virtual ~WidgetSet() = default;

    [[nodiscard]] virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) = 0;
    // Dispatches events until the application is terminated.
    virtual void Run(TApplication& application) = 0;
    // Tells the user about an error that stops the program.
    virtual void ShowError(std::string_view message) = 0;
    // Reports a problem the program carries on after; never waits for the user.
    virtual void ShowWarning(std::string_view message) = 0;

    // The stored description of this name, from wherever the platform keeps a program's data.
    [[nodiscard]] virtual std::optional<std::string_view>
    FindResource(std::string_view name) const = 0;
    // The background of forms and the face of buttons.
    [[nodiscard]] virtual TColor ButtonFaceColor() const { return RGBToColor(240, 240, 240); }
};

// Made by the back end that the build links in. Throws Exception when the window system cannot
// be reached.
std::unique_ptr<WidgetSet> CreateWidgetSet();
// The environment variables that the back end reads, for the program's --help: a line each,
// "  NAME  meaning"; empty when it reads none.
std::string_view WidgetSetEnvironmentHelp();

} // namespace toolkit
