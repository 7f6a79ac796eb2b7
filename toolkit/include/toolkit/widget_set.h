// SPDX-License-Identifier: MIT
// The seam between the toolkit and a window system. Each back end implements these interfaces and
// plugs a factory of its widget set into the program (WidgetSetPlugIn); what every back end does
// alike is done here once.
#pragma once

#include "toolkit/non_copyable.h"

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class TApplication;
class TControl;
class TForm;
class TPopupMenu;
struct FileFilter;
struct PixelImage;

// A form's window. It creates whatever the form's controls need on its side, shows the form's
// surface and forwards the window system's events to the form and its controls.
class FormPeer : NonCopyable {
public:
    virtual ~FormPeer() = default;

    [[nodiscard]] virtual TForm& Form() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Copies this part of the form's surface to the screen.
    virtual void Present(const Rect& dirty) = 0;

    // Shows the menu's items at a point of the client area and waits for the user: the index in
    // menu.Items() of the item chosen, or nullopt when the menu was dismissed. Items may be
    // disabled (shown, not chosen) or separators. Without menus, nothing is shown.
    [[nodiscard]] virtual std::optional<std::size_t> ShowPopupMenu(const TPopupMenu& menu,
                                                                   Point at);
    // What the window shows of a control changed (a label's caption): show it again.
    virtual void ControlChanged(TControl& control);
};

// What a save dialog asks; the toolkit adds DefaultExt to a name chosen without an extension.
struct SaveDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultExt; // without its dot; empty for none
    std::string fileName;   // offered at first
    FormPeer* owner;        // the window the dialog belongs to; may be null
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

    // The stored description of this name, from wherever the platform keeps a program's data:
    // here, the descriptions embedded in the program.
    [[nodiscard]] virtual std::optional<std::string_view> FindResource(std::string_view name) const;
    // The background of forms and the face of buttons.
    [[nodiscard]] virtual TColor ButtonFaceColor() const { return RGBToColor(240, 240, 240); }

    // Whether RunSaveDialog shows a dialog; without one, the program saves another way.
    [[nodiscard]] virtual bool HasSaveDialog() const { return false; }
    // Shows the platform's save dialog and waits: the path chosen, or nullopt when cancelled.
    [[nodiscard]] virtual std::optional<std::string>
    RunSaveDialog(const SaveDialogRequest& request);
    // Whether SetClipboardImage reaches a clipboard.
    [[nodiscard]] virtual bool HasClipboard() const { return false; }
    // Makes the picture the clipboard's content, kept for as long as other programs may ask.
    virtual void SetClipboardImage(PixelImage image);
    // Called from any thread, while the loop waits or is busy: makes the loop call
    // application.ProcessAsyncCalls() on its own thread soon. Must not block or throw, and
    // may be called before Run or after it. A back end without it never runs queued calls.
    virtual void WakeForAsyncCalls() noexcept {}

    // A form's window announces itself for as long as it lives, so that the event loop reaches
    // it.
    void Register(FormPeer& peer);
    void Unregister(const FormPeer& peer);
    // Shows what was drawn on the forms' surfaces, one copy a window; a copy that fails is lost
    // as an event is, and the other windows still get theirs.
    void PresentAll() const;

protected:
    [[nodiscard]] const std::vector<FormPeer*>& Peers() const { return peers_; }

private:
    std::vector<FormPeer*> peers_;
};

// The back end plugged into the program: a unit of each back end defines one at namespace scope,
// and the program links that unit as an object file of its own. So the toolkit names no back end,
// and a program built without one says so at Initialize.
class WidgetSetPlugIn : NonCopyable {
public:
    using Factory = std::unique_ptr<WidgetSet> (*)();

    // Plugs in the back end. The slot it fills is constant-initialised, so this works whatever
    // order the program's static objects are made in.
    WidgetSetPlugIn(Factory create, std::string_view environmentHelp) noexcept;

    // The back end plugged in; null when there is none.
    [[nodiscard]] static const WidgetSetPlugIn* Plugged() noexcept;

    // Throws Exception when the window system cannot be reached.
    [[nodiscard]] std::unique_ptr<WidgetSet> Create() const { return create_(); }
    // The environment variables that the back end reads, for the program's --help: a line each,
    // "  NAME  meaning"; empty when it reads none.
    [[nodiscard]] std::string_view EnvironmentHelp() const { return environmentHelp_; }

private:
    Factory create_;
    std::string_view environmentHelp_;
};

} // namespace toolkit
