// SPDX-License-Identifier: MIT
// A form's X11 window: shows the form's retained surface and turns the window's events into
// calls on the form and on its toolkit-drawn controls.
#pragma once

#include "toolkit/drawn/drawn_controls.h"
#include "toolkit/widget_set.h"

#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
struct _XGC;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class SharedImage;
class WindowVisual;
class X11WidgetSet;

class X11FormPeer : public FormPeer {
public:
    // Creates the window, unmapped, at the form's position and client size, in this visual.
    X11FormPeer(TForm& form, X11WidgetSet& widgets, _XDisplay* display, const WindowVisual& visual,
                const TextRenderer& text);
    ~X11FormPeer() override;

    void Show() override;
    void Hide() override;
    void Present(const Rect& dirty) override;
    // A menu of the toolkit's own drawing, in a window over this one: see X11PopupMenu.
    [[nodiscard]] std::optional<std::size_t> ShowPopupMenu(const TPopupMenu& menu,
                                                           Point at) override;
    void ControlChanged(TControl& control) override;

    [[nodiscard]] unsigned long WindowId() const { return window_; }
    [[nodiscard]] TForm& Form() const override { return form_; }

    void HandleEvent(_XEvent& event);

private:
    // What window managers read: title, size and position, input, class, the close protocol,
    // window type and owning process.
    void SetProperties();
    // The application icon, compiled in.
    void SetIcon();
    void SetProperty(const char* name, const char* type, int format, const void* data, int count);
    [[nodiscard]] unsigned long InternAtom(const char* name) const;

    // Copies this part of the surface's kept area to the window: through a shared image where the
    // server can read one, otherwise in requests of bands of rows.
    void PutPixels(const Rect& area);
    // The same through the shared image, made or remade to the kept area's width; false when there
    // is none to be had or the server has stopped reading it, from then on.
    [[nodiscard]] bool PutShared(const Rect& area);
    // Gives up the shared image, for good, after the server failed to read it.
    void StopSharing();
    // Rows [top, bottom) of the area into the shared image from this row on, in the visual's
    // pixels.
    void FillShared(const Rect& area, int top, int bottom, int row);
    // The same, each pixel converted to the visual's.
    void PutConverted(const Rect& area, int bandRows);

    void OnExpose(const _XEvent& event);
    void OnConfigure(const _XEvent& event);
    void OnButton(const _XEvent& event);
    // The last of the pointer's moves queued one after another: a drag draws once for them.
    void OnMotion(_XEvent& event);
    void OnLeave(const _XEvent& event);
    void OnKey(_XEvent& event);
    void OnFocus(const _XEvent& event);
    void OnClientMessage(const _XEvent& event);

    TForm& form_;
    X11WidgetSet& widgets_;
    _XDisplay* display_;
    const WindowVisual& visual_;
    const TextRenderer& text_;
    unsigned long window_;
    _XGC* gc_;
    unsigned long wmProtocols_;
    unsigned long wmDeleteWindow_;
    DrawnControls controls_;
    // The keys, by key code, pressed on the window and not yet let go: a press of one is the
    // server's repeat.
    std::bitset<256> held_;
    // The rectangles of the Expose series under way.
    std::vector<Rect> exposed_;
    // Whether images may still go through shared memory, and the one they go through.
    bool shareImages_;
    std::unique_ptr<SharedImage> shared_;
};

} // namespace toolkit
