// SPDX-License-Identifier: MIT
// The X11 connection: opening and checking the display, reporting X errors, and the event loop
// that hands each event to the window it is for.
#include "x11_widget_set.h"

#include "toolkit/application.h"
#include "toolkit/embedded_resources.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "x11_form_peer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace toolkit {

namespace {

// The server is gone: nothing can be shown any more, and waiting would hang the program.
int OnConnectionLost(Display* display)
{
    const std::string_view name = TApplication::Identity().name;
    (void)std::fprintf(stderr, "%.*s: lost the connection to the X server \"%s\"\n",
                       static_cast<int>(name.size()), name.data(), XDisplayString(display));
    _exit(1);
}

// A failed request is reported, and the program goes on: the next repaint may well succeed.
int OnRequestFailed(Display* display, XErrorEvent* error)
{
    std::array<char, 256> text{};
    XGetErrorText(display, error->error_code, text.data(), static_cast<int>(text.size()));
    const std::string_view name = TApplication::Identity().name;
    (void)std::fprintf(stderr, "%.*s: X error: %s (request %u.%u, resource 0x%lx)\n",
                       static_cast<int>(name.size()), name.data(), text.data(), error->request_code,
                       error->minor_code, error->resourceid);
    return 0;
}

// The surface's 0x00RRGGBB pixels go to the window unconverted, so the screen must take them.
void RequireSurfaceLayout(Display* display)
{
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(XDefaultVisual(display, XDefaultScreen(display)));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    const bool usable = found != nullptr && count > 0 && found->c_class == TrueColor &&
                        (found->depth == 24 || found->depth == 32) && found->red_mask == 0xFF0000 &&
                        found->green_mask == 0xFF00 && found->blue_mask == 0xFF;
    if (found != nullptr) {
        XFree(found);
    }
    if (!usable) {
        throw Exception("the default visual of display \"" + std::string(XDisplayString(display)) +
                        "\" is not 24-bit TrueColor with 0xRRGGBB pixels");
    }
}

} // namespace

void X11WidgetSet::DisplayCloser::operator()(Display* display) const
{
    XCloseDisplay(display);
}

X11WidgetSet::DisplayHandle X11WidgetSet::OpenDisplay()
{
    // A server that goes away under a write would end the program by SIGPIPE, silently; ignored,
    // the write fails and OnConnectionLost says what happened.
    (void)std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnRequestFailed);
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) {
        throw Exception("cannot open display: DISPLAY is not set");
    }
    if (*name == '\0') {
        throw Exception("cannot open display: DISPLAY is set but empty");
    }
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        throw Exception("cannot open display \"" + std::string(name) + "\"");
    }
    RequireSurfaceLayout(display.get());
    // Holding a key then repeats only its press: a release always means the key went up.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display.get(), True, &detectable);
    return display;
}

X11WidgetSet::X11WidgetSet()
    : display_(OpenDisplay()), text_(display_.get(), XDefaultScreen(display_.get()))
{}

X11WidgetSet::~X11WidgetSet() = default;

std::unique_ptr<FormPeer> X11WidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<X11FormPeer>(form, *this, display_.get(), text_);
}

void X11WidgetSet::Run(TApplication& application)
{
    Display* display = display_.get();
    XEvent event{};
    while (!application.Terminated()) {
        XNextEvent(display, &event);
        Dispatch(event);
        if (XEventsQueued(display, QueuedAlready) == 0) {
            XFlush(display);
        }
    }
}

void X11WidgetSet::ShowError(std::string_view message)
{
    std::cerr << TApplication::Identity().name << ": " << message << '\n';
}

// Standard error serves both: on Linux neither waits for the user.
void X11WidgetSet::ShowWarning(std::string_view message)
{
    ShowError(message);
}

std::optional<std::string_view> X11WidgetSet::FindResource(std::string_view name) const
{
    return FindEmbeddedResource(name);
}

void X11WidgetSet::Register(X11FormPeer& peer)
{
    peers_.push_back(&peer);
}

void X11WidgetSet::Unregister(const X11FormPeer& peer)
{
    std::erase(peers_, &peer);
}

void X11WidgetSet::Dispatch(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    X11FormPeer* peer = FindPeer(event.xany.window);
    if (peer == nullptr) {
        return;
    }
    peer->Form().Application().HandleEvent([&] {
        peer->HandleEvent(event);
        peer->Form().Present();
    });
}

X11FormPeer* X11WidgetSet::FindPeer(unsigned long window) const
{
    const auto found =
        std::find_if(peers_.begin(), peers_.end(),
                     [window](const X11FormPeer* peer) { return peer->WindowId() == window; });
    return found == peers_.end() ? nullptr : *found;
}

std::unique_ptr<WidgetSet> CreateWidgetSet()
{
    return std::make_unique<X11WidgetSet>();
}

} // namespace toolkit
