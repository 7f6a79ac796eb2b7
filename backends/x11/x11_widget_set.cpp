// SPDX-License-Identifier: MIT
// The X11 connection: opening and checking the display, reporting X errors, and the event loop
// that hands each event to the window it is for, and runs the calls other threads queue.
#include "x11_widget_set.h"

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/pixel_image.h"
#include "window_visual.h"
#include "x11_clipboard.h"
#include "x11_form_peer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A palette's colormap holds few colours at first: a colour cube in it gives the picture's
// shades something near to go to. Cells that cannot be had are simply left out.
void AllocateColorCube(Display* display, Colormap colormap)
{
    constexpr int kLevels = 6;
    for (int red = 0; red < kLevels; ++red) {
        for (int green = 0; green < kLevels; ++green) {
            for (int blue = 0; blue < kLevels; ++blue) {
                XColor color{};
                color.red = static_cast<unsigned short>(red * 0xFFFF / (kLevels - 1));
                color.green = static_cast<unsigned short>(green * 0xFFFF / (kLevels - 1));
                color.blue = static_cast<unsigned short>(blue * 0xFFFF / (kLevels - 1));
                color.flags = DoRed | DoGreen | DoBlue;
                (void)XAllocColor(display, colormap, &color);
            }
        }
    }
}

// A TrueColor visual of 8 bits a channel takes the surface's pixels exactly, so one is used
// wherever the server has it, with a colormap of its own when it is not the default visual.
// Otherwise the windows use the default visual, and pixels are converted to it as they are
// shown.
std::unique_ptr<WindowVisual> ChooseVisual(Display* display)
{
    const int screen = XDefaultScreen(display);
    const Window root = XRootWindow(display, screen);
    Visual* defaultVisual = XDefaultVisual(display, screen);
    XVisualInfo info{};
    const bool exact = XMatchVisualInfo(display, screen, 24, TrueColor, &info) != 0 &&
                       std::popcount(info.red_mask) == 8 && std::popcount(info.green_mask) == 8 &&
                       std::popcount(info.blue_mask) == 8;
    if (exact && info.visual == defaultVisual) {
        return std::make_unique<WindowVisual>(display, info, XDefaultColormap(display, screen),
                                              false);
    }
    if (exact) {
        return std::make_unique<WindowVisual>(
            display, info, XCreateColormap(display, root, info.visual, AllocNone), true);
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(defaultVisual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (found == nullptr || count == 0) {
        throw Exception("display \"" + std::string(XDisplayString(display)) +
                        "\" does not describe its default visual");
    }
    info = *found;
    XFree(found);
    if (info.c_class == DirectColor) {
        // Its colormap is made writable, to hold the ramps that make it show true colours.
        return std::make_unique<WindowVisual>(
            display, info, XCreateColormap(display, root, info.visual, AllocAll), true);
    }
    const Colormap colormap = XDefaultColormap(display, screen);
    if (info.c_class == PseudoColor || info.c_class == GrayScale) {
        AllocateColorCube(display, colormap);
    }
    return std::make_unique<WindowVisual>(display, info, colormap, false);
}

// The counter that wakes the loop from other threads; a program that cannot have one cannot
// show drawings made off the loop's thread.
int OpenWakeCounter()
{
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        throw Exception(std::string("cannot make the event loop's wake-up counter: ") +
                        std::strerror(errno));
    }
    return fd;
}

// A flag that another thread or a signal handler sets must not take a lock.
static_assert(std::atomic<bool>::is_always_lock_free);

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
    // Holding a key then repeats only its press: a release always means the key went up.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display.get(), True, &detectable);
    return display;
}

X11WidgetSet::X11WidgetSet()
    : display_(OpenDisplay()), visual_(ChooseVisual(display_.get())),
      text_(display_.get(), XDefaultScreen(display_.get())),
      clipboard_(std::make_unique<X11Clipboard>(display_.get(), *this)), wakeFd_(OpenWakeCounter())
{}

X11WidgetSet::~X11WidgetSet()
{
    close(wakeFd_);
}

std::unique_ptr<FormPeer> X11WidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<X11FormPeer>(form, *this, display_.get(), *visual_, text_);
}

void X11WidgetSet::Run(TApplication& application)
{
    while (!application.Terminated()) {
        HandleNext(application);
    }
}

// Queued calls go first, then one event: a stream of events (the motion of a drag) cannot hold
// back the bands of a drawing, nor they the events.
void X11WidgetSet::HandleNext(TApplication& application, const Intercept& intercept)
{
    Display* display = display_.get();
    if (woken_.exchange(false)) {
        std::uint64_t count = 0;
        // Emptied before the calls run: a wake during them is seen at the next step. Nothing
        // to read only means that an earlier step emptied it.
        if (read(wakeFd_, &count, sizeof count) < 0) {
            count = 0;
        }
        (void)application.ProcessAsyncCalls();
        XFlush(display);
        return;
    }
    if (XPending(display) == 0) {
        WaitForInput();
        return;
    }
    XEvent event{};
    XNextEvent(display, &event);
    NoteTime(event);
    if (!intercept || !intercept(event)) {
        Dispatch(event);
    }
    // Each event's drawing goes out at once, even with more events queued: the server reads
    // a shared image while the next event is handled, instead of being waited for when the
    // next present overwrites the image (a button's pressed look, then its click's picture).
    XFlush(display);
}

void X11WidgetSet::WaitForInput() const
{
    std::array<pollfd, 2> sources{
        {{XConnectionNumber(display_.get()), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    // An interrupted wait simply goes round again.
    (void)poll(sources.data(), sources.size(), -1);
}

void X11WidgetSet::WakeForAsyncCalls() noexcept
{
    if (!woken_.exchange(true)) {
        const std::uint64_t one = 1;
        // The counter cannot be full: the loop empties it before it could count that far.
        if (write(wakeFd_, &one, sizeof one) < 0) {
            return;
        }
    }
}

void X11WidgetSet::SetClipboardImage(PixelImage image)
{
    clipboard_->Own(image, lastEventTime_);
}

void X11WidgetSet::NoteTime(const XEvent& event)
{
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        lastEventTime_ = event.xkey.time;
        break;
    case ButtonPress:
    case ButtonRelease:
        lastEventTime_ = event.xbutton.time;
        break;
    case MotionNotify:
        lastEventTime_ = event.xmotion.time;
        break;
    case EnterNotify:
    case LeaveNotify:
        lastEventTime_ = event.xcrossing.time;
        break;
    case PropertyNotify:
        lastEventTime_ = event.xproperty.time;
        break;
    default:
        break;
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

void X11WidgetSet::Dispatch(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (clipboard_->HandleEvent(event)) {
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

// Every peer registered here is one that this set made.
X11FormPeer* X11WidgetSet::FindPeer(unsigned long window) const
{
    for (FormPeer* peer : Peers()) {
        auto& own = dynamic_cast<X11FormPeer&>(*peer);
        if (own.WindowId() == window) {
            return &own;
        }
    }
    return nullptr;
}

} // namespace toolkit
