// SPDX-License-Identifier: MIT
// The context menu's window: its layout, its look, and the loop nested in the program's while it
// is open, which hands the menu its own events and every other window theirs.
#include "x11_popup_menu.h"

#include "toolkit/application.h"
#include "toolkit/color.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/popup_menu.h"
#include "window_visual.h"
#include "x11_widget_set.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace toolkit {

namespace {

// Draws a menu into an off-screen surface, copies that to a window, and turns the pointer and key
// events reported there into the index of one item. The constructor fixes the layout; Run then
// opens the window and steps the widget set's loop, with Take as the intercept, until Choose sets
// done_. Drawing and hit testing read the same entry tops and bottoms, so what is lit is what a
// click chooses. The lit item changes only through Light, which also redraws.
constexpr TColor kFace = RGBToColor(249, 249, 249);
constexpr TColor kBorder = RGBToColor(160, 160, 160);
constexpr TColor kLine = RGBToColor(215, 215, 215);
constexpr TColor kLit = RGBToColor(0, 120, 215);
constexpr TColor kText = clBlack;
constexpr TColor kLitText = clWhite;
constexpr TColor kDisabledText = RGBToColor(160, 160, 160);

// Another client may hold the pointer or the keyboard for a moment (a window manager ending a key
// binding, a client looking whether anyone holds them): a grab refused as already held is tried
// again for a little while before the menu gives up.
constexpr int kGrabAttempts = 40;
// Forty attempts have 39 pauses between them, so a grab that stays refused costs at least 195 ms.
constexpr std::chrono::milliseconds kGrabPause{5};

template <class Grab> bool Grabbed(Grab grab)
{
    for (int attempt = 1;; ++attempt) {
        const int status = grab();
        if (status == GrabSuccess) {
            return true;
        }
        // Only AlreadyGrabbed is worth waiting out; any other refusal fails at once, and the last
        // attempt returns without a further pause.
        if (status != AlreadyGrabbed || attempt == kGrabAttempts) {
            return false;
        }
        std::this_thread::sleep_for(kGrabPause);
    }
}

constexpr int kBorderWidth = 1;
constexpr int kMargin = 4;       // above the first item and below the last
constexpr int kItemPadding = 5;  // above and below an item's text
constexpr int kSideSpace = 20;   // left of the captions, right of the shortcuts
constexpr int kShortCutGap = 40; // between the widest caption and the shortcuts
constexpr int kLineHeight = 9;   // a separator, its line in the middle
constexpr int kMinimumWidth = 140;

constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

} // namespace

X11PopupMenu::X11PopupMenu(Display* display, const WindowVisual& visual, const TextRenderer& text,
                           const TPopupMenu& menu)
    : display_(display), visual_(visual), text_(text), surface_(0, 0, ToPixel(kFace))
{
    Layout(menu);
}

X11PopupMenu::~X11PopupMenu()
{
    Close();
}

// Stacks the entries as half-open rows [top, bottom). With an ascent of 12 and a descent of 3 an
// item is 25 high: an item, a separator and an item take 5 to 30, 30 to 39 and 39 to 64, and the
// surface is 69 high.
void X11PopupMenu::Layout(const TPopupMenu& menu)
{
    const int itemHeight = text_.Ascent() + text_.Descent() + 2 * kItemPadding;
    int captions = 0;
    int shortCuts = 0;
    int y = kBorderWidth + kMargin;
    for (const TMenuItem* item : menu.Items()) {
        Entry entry{item->Caption(), item->ShortCut(), item->Enabled(), item->IsSeparator()};
        entry.top = y;
        y += entry.separator ? kLineHeight : itemHeight;
        entry.bottom = y;
        if (!entry.separator) {
            captions = std::max(captions, text_.MeasureWidth(entry.caption));
            shortCuts = std::max(shortCuts, text_.MeasureWidth(entry.shortCut));
        }
        entries_.push_back(std::move(entry));
    }
    // Shortcuts share one left edge, set by the widest caption: captions of 80 put it at 1 + 20 +
    // 80 + 40 = 141, and shortcuts of 40 then make the menu 202 wide.
    shortCutLeft_ = kBorderWidth + kSideSpace + captions + kShortCutGap;
    const int width =
        std::max(kMinimumWidth, shortCutLeft_ + shortCuts + kSideSpace + kBorderWidth);
    surface_.Resize(width, y + kMargin + kBorderWidth);
    surface_.SetContentArea(surface_.Bounds());
}

// An end of the application leaves chosen_ empty, the same result as a menu closed without a
// choice or one that could not open. Nothing resets done_ or chosen_, so an object serves one
// opening.
std::optional<std::size_t> X11PopupMenu::Run(X11WidgetSet& widgets, TApplication& application,
                                             Point at)
{
    if (!Open(at)) {
        return std::nullopt;
    }
    while (!done_ && !application.Terminated()) {
        widgets.HandleNext(application, [this](XEvent& event) { return Take(event); });
    }
    Close();
    return chosen_;
}

// Override-redirect: the menu is where it is put, at once, undecorated and above the others. It
// opens only with the pointer and the keyboard held, or else a click elsewhere could not close
// it.
bool X11PopupMenu::Open(Point at)
{
    const int screen = XDefaultScreen(display_);
    const int width = surface_.Width();
    const int height = surface_.Height();
    // The inner max keeps clamp's upper bound from falling below 0 when the menu is larger than
    // the screen. On a screen 1920 wide, a menu 202 wide asked for at 1800 moves to 1718.
    const int x = std::clamp(at.x, 0, std::max(0, XDisplayWidth(display_, screen) - width));
    const int y = std::clamp(at.y, 0, std::max(0, XDisplayHeight(display_, screen) - height));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    // With no background the server does not clear the window before its picture arrives.
    attributes.background_pixmap = None;
    // Border pixel and colormap must both be given: their defaults come from the parent, and
    // creation fails with BadMatch where the root's depth or visual differs from this one.
    attributes.border_pixel = 0;
    attributes.colormap = visual_.ColormapOf();
    attributes.event_mask = ExposureMask | KeyPressMask | kPointerEvents;
    window_ = XCreateWindow(
        display_, XRootWindow(display_, screen), x, y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, visual_.Depth(), InputOutput, visual_.VisualOf(),
        CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
        &attributes);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom popupMenu = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    // Xlib takes format 32 data as an array of longs, which is what an Atom is, so its address can
    // be passed as it stands.
    XChangeProperty(display_, window_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popupMenu), 1);
    // Painted before mapping, so that the first Expose finds a finished picture to show.
    Paint();
    XMapRaised(display_, window_);
    // The grabs are round trips: the map before them has been done, and the window can be held.
    const bool pointer = Grabbed([&] {
        // Owner events are off, so clicks anywhere on the screen come to this window, in its
        // coordinates; that is how OnPress learns of a click outside.
        return XGrabPointer(display_, window_, False, kPointerEvents, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime);
    });
    const bool keyboard = pointer && Grabbed([&] {
                              return XGrabKeyboard(display_, window_, False, GrabModeAsync,
                                                   GrabModeAsync, CurrentTime);
                          });
    if (!keyboard) {
        Close();
        return false;
    }
    return true;
}

// Runs after a failed grab, at the end of Run and again from the destructor; the zeroed window_
// makes the later calls do nothing.
void X11PopupMenu::Close()
{
    if (window_ == 0) {
        return;
    }
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XDestroyWindow(display_, window_);
    // The ungrabs would otherwise wait in Xlib's output buffer, leaving the user's input held
    // after the menu is done.
    XFlush(display_);
    window_ = 0;
}

bool X11PopupMenu::Take(XEvent& event)
{
    if (event.xany.window != window_) {
        return false;
    }
    switch (event.type) {
    case Expose:
        // The count tells how many Expose events of the series follow; Show copies the whole menu,
        // so once at the last is enough.
        if (event.xexpose.count == 0) {
            Show();
        }
        break;
    case MotionNotify:
        OnMotion(event.xmotion.x, event.xmotion.y);
        break;
    case ButtonPress:
        // Higher buttons, by X convention the wheel's, neither choose an item nor close the menu.
        if (event.xbutton.button <= Button3) {
            OnPress(event.xbutton.x, event.xbutton.y);
        }
        break;
    case ButtonRelease:
        if (event.xbutton.button <= Button3) {
            OnRelease(event.xbutton.x, event.xbutton.y);
        }
        break;
    case KeyPress:
        OnKey(event);
        break;
    default:
        break;
    }
    return true;
}

// Moving off the items puts the light out, even one set by the keys, but armed_ stays set once it
// has been.
void X11PopupMenu::OnMotion(int x, int y)
{
    const std::optional<std::size_t> item = ChoosableAt(x, y);
    armed_ = armed_ || item.has_value();
    Light(item);
}

// A press on a border, separator or disabled item arms the menu and leaves it open with nothing
// lit.
void X11PopupMenu::OnPress(int x, int y)
{
    if (!surface_.Bounds().Contains(x, y)) {
        Choose(std::nullopt);
        return;
    }
    armed_ = true;
    Light(ChoosableAt(x, y));
}

void X11PopupMenu::OnRelease(int x, int y)
{
    const std::optional<std::size_t> item = ChoosableAt(x, y);
    if (armed_ && item) {
        Choose(item);
    }
}

void X11PopupMenu::OnKey(XEvent& event)
{
    // Index 0 is the key's unshifted symbol, so Shift and Num Lock do not change what a key does
    // here.
    switch (XLookupKeysym(&event.xkey, 0)) {
    case XK_Up:
    case XK_KP_Up:
        Step(-1);
        break;
    case XK_Down:
    case XK_KP_Down:
        Step(1);
        break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        if (lit_) {
            Choose(lit_);
        }
        break;
    case XK_Escape:
    case XK_Menu:
        Choose(std::nullopt);
        break;
    default:
        break;
    }
}

// Under the grab the point may lie outside the window; such points, the margins, separators and
// disabled items all give nullopt.
std::optional<std::size_t> X11PopupMenu::ChoosableAt(int x, int y) const
{
    if (x < kBorderWidth || x >= surface_.Width() - kBorderWidth) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (y >= entry.top && y < entry.bottom) {
            return entry.enabled && !entry.separator ? std::optional(i) : std::nullopt;
        }
    }
    return std::nullopt;
}

void X11PopupMenu::Step(int step)
{
    const auto count = static_cast<std::ptrdiff_t>(entries_.size());
    // With nothing lit the start lies just past an end: of 3 entries, down goes from -1 to 0, and
    // up from 3 to (3 - 1 + 3) % 3 = 2.
    std::ptrdiff_t at = lit_ ? static_cast<std::ptrdiff_t>(*lit_) : (step > 0 ? -1 : count);
    for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
        // Adding count keeps the left side of % from going negative, as in the step up from 0. At
        // most count entries are tried, so a menu with nothing to choose ends the search, and an
        // empty one never divides by zero.
        at = (at + step + count) % count;
        const Entry& entry = entries_[static_cast<std::size_t>(at)];
        if (entry.enabled && !entry.separator) {
            Light(static_cast<std::size_t>(at));
            return;
        }
    }
}

void X11PopupMenu::Light(std::optional<std::size_t> item)
{
    // Pointer moves within one item stop here, without a redraw for each.
    if (item == lit_) {
        return;
    }
    lit_ = item;
    Paint();
    Show();
}

// Only records the outcome. The window stays until Run's loop sees done_, since this is called
// while one of its events is still being handled.
void X11PopupMenu::Choose(std::optional<std::size_t> item)
{
    chosen_ = item;
    done_ = true;
}

void X11PopupMenu::Paint()
{
    const Rect bounds = surface_.Bounds();
    canvas_.Brush.Color = kBorder;
    canvas_.FillRect(bounds);
    canvas_.Brush.Color = kFace;
    canvas_.FillRect(
        {kBorderWidth, kBorderWidth, bounds.right - kBorderWidth, bounds.bottom - kBorderWidth});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const Rect row{kBorderWidth, entry.top, bounds.right - kBorderWidth, entry.bottom};
        if (entry.separator) {
            // A separator from 30 to 39 gets its line in row 34, with four rows free on each side.
            const int middle = (entry.top + entry.bottom) / 2;
            canvas_.Brush.Color = kLine;
            canvas_.FillRect({row.left + kMargin, middle, row.right - kMargin, middle + 1});
            continue;
        }
        const bool lit = lit_ == i;
        if (lit) {
            canvas_.Brush.Color = kLit;
            canvas_.FillRect(row);
        }
        const TColor color = !entry.enabled ? kDisabledText : lit ? kLitText : kText;
        // Text is placed by its baseline: in an item with its top at 5 and an ascent of 12, that
        // is 5 + 5 + 12 = 22.
        const int baseline = entry.top + kItemPadding + text_.Ascent();
        text_.Draw(canvas_, row, kBorderWidth + kSideSpace, baseline, entry.caption, color);
        if (!entry.shortCut.empty()) {
            text_.Draw(canvas_, row, shortCutLeft_, baseline, entry.shortCut, color);
        }
    }
}

// The whole menu at once, converted to the window's visual: it is small.
void X11PopupMenu::Show()
{
    const auto width = static_cast<unsigned>(surface_.Width());
    const auto height = static_cast<unsigned>(surface_.Height());
    XImage* image =
        XCreateImage(display_, visual_.VisualOf(), static_cast<unsigned>(visual_.Depth()), ZPixmap,
                     0, nullptr, width, height, 32, 0);
    if (image == nullptr) {
        return;
    }
    // Xlib works out bytes_per_line from the depth and the 32-bit padding, so the buffer is sized
    // only after the image exists.
    std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * height);
    image->data = data.data();
    for (int y = 0; y < surface_.Height(); ++y) {
        for (int x = 0; x < surface_.Width(); ++x) {
            // XPutPixel writes in the image's own pixel size and byte order, so this loop holds
            // for whatever visual the window has.
            XPutPixel(image, x, y, visual_.PixelOf(surface_.At(x, y)));
        }
    }
    GC gc = XCreateGC(display_, window_, 0, nullptr);
    XPutImage(display_, window_, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(display_, gc);
    // The data is the vector's, not Xlib's to free.
    image->data = nullptr;
    XDestroyImage(image);
}

} // namespace toolkit
