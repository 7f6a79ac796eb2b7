// SPDX-License-Identifier: MIT
// A context menu in a window of its own over the others, drawn by the toolkit as the buttons
// are: the items top to bottom, each caption with its shortcut on the right, lines between
// groups, disabled items in grey. While it is open it holds the pointer and the keyboard: a click
// or Enter chooses the item lit, Up and Down move the light, Escape or a click outside closes it.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/geometry.h"
#include "toolkit/surface.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class TApplication;
class TPopupMenu;
class TextRenderer;
class WindowVisual;
class X11WidgetSet;

class X11PopupMenu : private CanvasDevice {
public:
    // Lays the menu's items out as they stand now; the window is made when the menu opens.
    X11PopupMenu(_XDisplay* display, const WindowVisual& visual, const TextRenderer& text,
                 const TPopupMenu& menu);
    ~X11PopupMenu() override;

    // Opens the menu with its corner at this point of the screen, moved to lie on the screen, and
    // handles the events until the user chooses or closes it, or the application ends: the index
    // of the item chosen, or nullopt.
    [[nodiscard]] std::optional<std::size_t> Run(X11WidgetSet& widgets, TApplication& application,
                                                 Point at);

private:
    struct Entry {
        std::string caption;
        std::string shortCut;
        bool enabled = true;
        bool separator = false;
        int top = 0;
        int bottom = 0;
    };

    [[nodiscard]] Surface* DeviceSurface() const override { return &surface_; }
    [[nodiscard]] Rect DeviceRect() const override { return surface_.Bounds(); }

    void Layout(const TPopupMenu& menu);
    [[nodiscard]] bool Open(Point at);
    void Close();
    // The events of the menu's window, which while it holds the pointer and the keyboard are all
    // of them: true when it was one.
    [[nodiscard]] bool Take(_XEvent& event);
    void OnMotion(int x, int y);
    void OnPress(int x, int y);
    void OnRelease(int x, int y);
    void OnKey(_XEvent& event);
    // The item that can be chosen at this point of the menu's window; nullopt for none.
    [[nodiscard]] std::optional<std::size_t> ChoosableAt(int x, int y) const;
    // The next item that can be chosen from the one lit, down (step 1) or up (step -1), round.
    void Step(int step);
    void Light(std::optional<std::size_t> item);
    void Choose(std::optional<std::size_t> item);
    void Paint();
    void Show();

    _XDisplay* display_;
    const WindowVisual& visual_;
    const TextRenderer& text_;
    std::vector<Entry> entries_;
    int shortCutLeft_ = 0;
    mutable Surface surface_;
    TCanvas canvas_{*this};
    unsigned long window_ = 0;
    std::optional<std::size_t> lit_;
    // A release chooses only once the pointer has been pressed in the menu or moved over an item:
    // the release of the right click that opened the menu chooses nothing.
    bool armed_ = false;
    bool done_ = false;
    std::optional<std::size_t> chosen_;
};

} // namespace toolkit
