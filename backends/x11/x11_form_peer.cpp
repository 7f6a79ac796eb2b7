// SPDX-License-Identifier: MIT
// The X11 window of a form: its creation and window-manager properties, copying the surface to
// it, and one small handler per kind of event.
#include "x11_form_peer.h"

#include "shared_image.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/workers.h"
#include "window_icon.h"
#include "window_visual.h"
#include "x11_popup_menu.h"
#include "x11_widget_set.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace toolkit {

// The header keeps X types out of sight; these are what they stand for.
static_assert(std::is_same_v<Window, unsigned long>);
static_assert(std::is_same_v<Atom, unsigned long>);

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | FocusChangeMask;

constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

[[nodiscard]] unsigned WindowSide(int size)
{
    return static_cast<unsigned>(std::max(size, 1));
}

// A visual other than the root window's needs its own colormap and border pixel: the window
// can inherit neither.
Window CreateClientWindow(Display* display, const TForm& form, const WindowVisual& visual)
{
    const int screen = XDefaultScreen(display);
    XSetWindowAttributes attributes{};
    // Everything comes from the surface: no background to flash, and contents kept on resize.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    attributes.colormap = visual.ColormapOf();
    return XCreateWindow(display, XRootWindow(display, screen), form.Left(), form.Top(),
                         WindowSide(form.ClientWidth()), WindowSide(form.ClientHeight()), 0,
                         visual.Depth(), InputOutput, visual.VisualOf(),
                         CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask | CWColormap,
                         &attributes);
}

// Image data in one XPutImage: Xlib's offsets into an image's data are int, and a window may be
// 32767 pixels a side, so the surface goes out in bands of whole rows of about this size.
constexpr std::size_t kBandBytes = std::size_t{1} << 20U;

// The largest shared segment a window keeps: the stored window's kept area (816 x 661) goes in one
// put; a larger kept area goes in bands of rows, each waiting for the server to read the last.
constexpr std::size_t kSharedBytes = std::size_t{8} << 20U;

// A copy into the shared image this large is shared out among the process's workers, in bands
// of rows.
constexpr std::size_t kSharedCopyBytes = std::size_t{256} << 10U;
constexpr int kCopyBandRows = 16;

// An image header over rows [top, bottom) of the surface's kept area, its own pixels in this
// machine's byte order; Xlib converts for the server and splits requests that would be too
// large.
std::optional<XImage> ImageOver(const WindowVisual& visual, const Surface& surface, int top,
                                int bottom)
{
    const Rect kept = surface.KeptArea();
    const auto stride = static_cast<std::size_t>(kept.Width());
    XImage image{};
    image.width = kept.Width();
    image.height = bottom - top;
    image.format = ZPixmap;
    // Xlib only reads the data of an image it puts.
    image.data = const_cast<char*>( // NOLINT(cppcoreguidelines-pro-type-const-cast)
        reinterpret_cast<const char*>(
            surface.KeptPixels()
                .subspan(static_cast<std::size_t>(top - kept.top) * stride)
                .data()));
    image.byte_order = kHostByteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = kHostByteOrder;
    image.bitmap_pad = 32;
    image.depth = visual.Depth();
    image.bytes_per_line = kept.Width() * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    if (XInitImage(&image) == 0) {
        return std::nullopt;
    }
    return image;
}

// The modifier keys and the buttons held, as the server reports them with an event.
TShiftState ShiftOf(unsigned state)
{
    TShiftState shift;
    constexpr std::array<std::pair<unsigned, TShiftStateFlag>, 6> kFlags{{
        {ShiftMask, ssShift},
        {ControlMask, ssCtrl},
        {Mod1Mask, ssAlt},
        {Button1Mask, ssLeft},
        {Button2Mask, ssMiddle},
        {Button3Mask, ssRight},
    }};
    for (const auto& [mask, flag] : kFlags) {
        if ((state & mask) != 0) {
            shift = shift | flag;
        }
    }
    return shift;
}

std::optional<TMouseButton> MouseButtonOf(unsigned button)
{
    switch (button) {
    case Button1:
        return mbLeft;
    case Button2:
        return mbMiddle;
    case Button3:
        return mbRight;
    default:
        return std::nullopt;
    }
}

// The wheel's notches come as presses of buttons 4 (away from the user) and 5; 6 and 7, the
// sideways wheel, mean nothing here.
constexpr unsigned kWheelAway = 4;
constexpr unsigned kWheelTowards = 5;

// The virtual key of a key's keysym without modifiers, as the keyboard names the key whatever
// it types; none for keys the program has no name for.
TKey VirtualKeyOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z) {
        return static_cast<TKey>('A' + (sym - XK_a));
    }
    if (sym >= XK_A && sym <= XK_Z) {
        return static_cast<TKey>('A' + (sym - XK_A));
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return static_cast<TKey>('0' + (sym - XK_0));
    }
    if (sym >= XK_F1 && sym <= XK_F12) {
        return static_cast<TKey>(0x70 + (sym - XK_F1));
    }
    switch (sym) {
    case XK_BackSpace:
        return vkBack;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return vkTab;
    case XK_Return:
    case XK_KP_Enter:
        return vkReturn;
    case XK_Shift_L:
    case XK_Shift_R:
        return vkShift;
    case XK_Control_L:
    case XK_Control_R:
        return vkControl;
    case XK_Alt_L:
    case XK_Alt_R:
        return vkAlt;
    case XK_Escape:
        return vkEscape;
    case XK_space:
        return vkSpace;
    case XK_Prior:
    case XK_KP_Prior:
        return vkPageUp;
    case XK_Next:
    case XK_KP_Next:
        return vkPageDown;
    case XK_End:
    case XK_KP_End:
        return vkEnd;
    case XK_Home:
    case XK_KP_Home:
        return vkHome;
    case XK_Left:
    case XK_KP_Left:
        return vkLeft;
    case XK_Up:
    case XK_KP_Up:
        return vkUp;
    case XK_Right:
    case XK_KP_Right:
        return vkRight;
    case XK_Down:
    case XK_KP_Down:
        return vkDown;
    case XK_Insert:
    case XK_KP_Insert:
        return vkInsert;
    case XK_Delete:
    case XK_KP_Delete:
        return vkDelete;
    case XK_Menu:
        return vkApps;
    case XK_KP_Add:
        return vkAdd;
    case XK_KP_Subtract:
        return vkSubtract;
    case XK_equal:
    case XK_plus:
        return vkOemPlus;
    case XK_minus:
        return vkOemMinus;
    case XK_bracketleft:
        return vkOem4;
    case XK_bracketright:
        return vkOem6;
    default:
        return vkNone;
    }
}

// The character a key types, when it types one the program reads: printable ASCII, and not
// with Ctrl or Alt held (Ctrl+C is the key C, not a character).
std::optional<char> TypedCharacter(XKeyEvent& event)
{
    std::array<char, 8> text{};
    KeySym sym = NoSymbol;
    const int length =
        XLookupString(&event, text.data(), static_cast<int>(text.size()), &sym, nullptr);
    if (length != 1 || (event.state & (ControlMask | Mod1Mask)) != 0) {
        return std::nullopt;
    }
    const char typed = text[0];
    if (typed < ' ' || typed > '~') {
        return std::nullopt;
    }
    return typed;
}

} // namespace

X11FormPeer::X11FormPeer(TForm& form, X11WidgetSet& widgets, Display* display,
                         const WindowVisual& visual, const TextRenderer& text)
    : form_(form), widgets_(widgets), display_(display), visual_(visual), text_(text),
      window_(CreateClientWindow(display, form, visual)),
      gc_(XCreateGC(display, window_, 0, nullptr)), wmProtocols_(InternAtom("WM_PROTOCOLS")),
      wmDeleteWindow_(InternAtom("WM_DELETE_WINDOW")), controls_(form, text),
      shareImages_(SharedImage::Offered(display))
{
    SetProperties();
    SetIcon();
    widgets_.Register(*this);
    controls_.PaintAll();
}

X11FormPeer::~X11FormPeer()
{
    widgets_.Unregister(*this);
    shared_.reset();
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
}

void X11FormPeer::Show()
{
    XMapWindow(display_, window_);
}

void X11FormPeer::Hide()
{
    XWithdrawWindow(display_, window_, XDefaultScreen(display_));
}

// Outside its kept area the surface is the background: filled by the server, not sent.
void X11FormPeer::Present(const Rect& dirty)
{
    const Surface& surface = form_.ClientSurface();
    XSetForeground(display_, gc_, visual_.PixelOf(surface.Background()));
    for (const Rect& rect : surface.OutsideKeptArea(dirty)) {
        if (!rect.IsEmpty()) {
            XFillRectangle(display_, window_, gc_, rect.left, rect.top,
                           static_cast<unsigned>(rect.Width()),
                           static_cast<unsigned>(rect.Height()));
        }
    }
    PutPixels(dirty.Intersect(surface.KeptArea()));
}

std::optional<std::size_t> X11FormPeer::ShowPopupMenu(const TPopupMenu& menu, Point at)
{
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display_, window_, XDefaultRootWindow(display_), at.x, at.y, &x, &y,
                          &child);
    X11PopupMenu popup(display_, visual_, text_, menu);
    return popup.Run(widgets_, form_.Application(), {x, y});
}

void X11FormPeer::ControlChanged(TControl& control)
{
    controls_.ControlChanged(control);
}

void X11FormPeer::PutPixels(const Rect& area)
{
    if (area.IsEmpty()) {
        return;
    }
    if (PutShared(area)) {
        return;
    }
    const Surface& surface = form_.ClientSurface();
    const int column = area.left - surface.KeptArea().left;
    const std::size_t rowBytes = static_cast<std::size_t>(surface.KeptArea().Width()) * 4;
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    if (!visual_.TakesSurfacePixels()) {
        PutConverted(area, bandRows);
        return;
    }
    for (int top = area.top, bottom = 0; top < area.bottom; top = bottom) {
        bottom = top + std::min(bandRows, area.bottom - top);
        std::optional<XImage> image = ImageOver(visual_, surface, top, bottom);
        if (!image) {
            return;
        }
        XPutImage(display_, window_, gc_, &*image, column, 0, area.left, top,
                  static_cast<unsigned>(area.Width()), static_cast<unsigned>(bottom - top));
    }
}

bool X11FormPeer::PutShared(const Rect& area)
{
    if (!shareImages_) {
        return false;
    }
    const Rect kept = form_.ClientSurface().KeptArea();
    const std::size_t rowBytes = static_cast<std::size_t>(kept.Width()) * 4;
    const int rows = std::min(kept.Height(),
                              static_cast<int>(std::max<std::size_t>(1, kSharedBytes / rowBytes)));
    if (!shared_ || shared_->Width() != kept.Width() || shared_->Rows() != rows) {
        shared_.reset();
        shared_ =
            SharedImage::Create(display_, visual_.VisualOf(), visual_.Depth(), kept.Width(), rows);
        if (!shared_) {
            shareImages_ = false;
            return false;
        }
    }
    // An image that holds the whole kept area mirrors it, so that puts of separate parts (the
    // button's, then the picture) use separate memory and need not wait for each other.
    const bool whole = rows == kept.Height();
    const int column = area.left - kept.left;
    const auto width = static_cast<unsigned>(area.Width());
    for (int top = area.top, bottom = 0; top < area.bottom; top = bottom) {
        bottom = top + std::min(rows, area.bottom - top);
        const int row = whole ? top - kept.top : 0;
        if (!shared_->WaitUntilRead({column, row, area.right - kept.left, row + bottom - top})) {
            StopSharing();
            return false;
        }
        FillShared(area, top, bottom, row);
        shared_->Put(window_, gc_, column, row, area.left, top, width,
                     static_cast<unsigned>(bottom - top));
    }
    return true;
}

// What the server did not read goes again through the connection, as everything from now on.
void X11FormPeer::StopSharing()
{
    const std::vector<Rect> unread = shared_->Unread();
    shared_.reset();
    shareImages_ = false;
    widgets_.ShowWarning("the X server did not read an image in shared memory; images go through "
                         "the connection from now on");
    const Rect kept = form_.ClientSurface().KeptArea();
    for (const Rect& rect : unread) {
        PutPixels(rect.Intersect(kept));
    }
}

// The image's columns are the kept area's.
void X11FormPeer::FillShared(const Rect& area, int top, int bottom, int row)
{
    const Surface& surface = form_.ClientSurface();
    const Rect kept = surface.KeptArea();
    XImage& image = shared_->Image();
    const int column = area.left - kept.left;
    if (visual_.TakesSurfacePixels() && image.bits_per_pixel == 32 &&
        image.byte_order == kHostByteOrder) {
        const auto stride = static_cast<std::size_t>(kept.Width());
        const std::span<const Pixel> pixels = surface.KeptPixels();
        const auto copyRows = [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const std::size_t from = static_cast<std::size_t>(y - kept.top) * stride +
                                         static_cast<std::size_t>(column);
                std::memcpy(image.data +
                                static_cast<std::ptrdiff_t>(row + y - top) * image.bytes_per_line +
                                static_cast<std::ptrdiff_t>(column) * 4,
                            &pixels[from], static_cast<std::size_t>(area.Width()) * sizeof(Pixel));
            }
        };
        // A picture's copy is shared out in bands: the workers are still awake from drawing it.
        const std::size_t bytes = static_cast<std::size_t>(area.Width()) * sizeof(Pixel) *
                                  static_cast<std::size_t>(bottom - top);
        if (bytes < kSharedCopyBytes) {
            copyRows(top, bottom);
            return;
        }
        ForEachRowBand(top, bottom, kCopyBandRows, copyRows);
        return;
    }
    for (int y = top; y < bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            XPutPixel(&image, x - kept.left, row + y - top, visual_.PixelOf(surface.At(x, y)));
        }
    }
}

// Each band is converted into an image of the visual's own format, which Xlib lays out.
void X11FormPeer::PutConverted(const Rect& area, int bandRows)
{
    const Surface& surface = form_.ClientSurface();
    const auto width = static_cast<unsigned>(area.Width());
    std::vector<char> data(kBandBytes + static_cast<std::size_t>(width) * 4);
    for (int top = area.top, bottom = 0; top < area.bottom; top = bottom) {
        bottom = top + std::min(bandRows, area.bottom - top);
        XImage* image = XCreateImage(
            display_, visual_.VisualOf(), static_cast<unsigned>(visual_.Depth()), ZPixmap, 0,
            data.data(), width, static_cast<unsigned>(bottom - top), 32, 0);
        if (image == nullptr) {
            return;
        }
        for (int y = top; y < bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                XPutPixel(image, x - area.left, y - top, visual_.PixelOf(surface.At(x, y)));
            }
        }
        XPutImage(display_, window_, gc_, image, 0, 0, area.left, top, width,
                  static_cast<unsigned>(bottom - top));
        // The data is the band buffer's, not Xlib's to free.
        image->data = nullptr;
        XDestroyImage(image);
    }
}

unsigned long X11FormPeer::InternAtom(const char* name) const
{
    return XInternAtom(display_, name, False);
}

void X11FormPeer::SetProperty(const char* name, const char* type, int format, const void* data,
                              int count)
{
    XChangeProperty(display_, window_, InternAtom(name), InternAtom(type), format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
}

void X11FormPeer::SetProperties()
{
    XSizeHints size{};
    // Both user and program flags: window managers honour a user position for the first map.
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = form_.Left();
    size.y = form_.Top();
    size.width = form_.ClientWidth();
    size.height = form_.ClientHeight();

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;

    const ProgramIdentity& identity = TApplication::Identity();
    std::string name(identity.name);
    std::string className(identity.windowClass);
    XClassHint classHint{name.data(), className.data()};
    // WM_NAME, WM_NORMAL_HINTS, WM_HINTS and WM_CLASS, with WM_CLIENT_MACHINE and WM_LOCALE_NAME.
    const std::string& caption = form_.Caption();
    Xutf8SetWMProperties(display_, window_, caption.c_str(), nullptr, nullptr, 0, &size, &hints,
                         &classHint);

    Atom deleteWindow = wmDeleteWindow_;
    XSetWMProtocols(display_, window_, &deleteWindow, 1);

    SetProperty("_NET_WM_NAME", "UTF8_STRING", 8, caption.data(), static_cast<int>(caption.size()));
    const Atom normal = InternAtom("_NET_WM_WINDOW_TYPE_NORMAL");
    SetProperty("_NET_WM_WINDOW_TYPE", "ATOM", 32, &normal, 1);
    // Format 32 properties are arrays of long in Xlib.
    const long pid = getpid();
    SetProperty("_NET_WM_PID", "CARDINAL", 32, &pid, 1);
}

void X11FormPeer::SetIcon()
{
    const std::span<const unsigned long> icon = WindowIconProperty();
    SetProperty("_NET_WM_ICON", "CARDINAL", 32, icon.data(), static_cast<int>(icon.size()));
}

void X11FormPeer::HandleEvent(XEvent& event)
{
    switch (event.type) {
    case Expose:
        OnExpose(event);
        break;
    case ConfigureNotify:
        OnConfigure(event);
        break;
    case ButtonPress:
    case ButtonRelease:
        OnButton(event);
        break;
    case MotionNotify:
        OnMotion(event);
        break;
    case EnterNotify:
        controls_.MouseMove(ShiftOf(event.xcrossing.state), event.xcrossing.x, event.xcrossing.y);
        break;
    case LeaveNotify:
        OnLeave(event);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(event);
        break;
    case FocusIn:
    case FocusOut:
        OnFocus(event);
        break;
    case ClientMessage:
        OnClientMessage(event);
        break;
    default:
        if (shared_ && shared_->TakeCompletion(event) && shared_->Failed()) {
            StopSharing();
        }
        break;
    }
}

// The surface is retained, so an exposed area is simply copied again: once for the whole series,
// its bounding box clipped to the rectangles of the series.
void X11FormPeer::OnExpose(const XEvent& event)
{
    const XExposeEvent& expose = event.xexpose;
    exposed_.push_back({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
    if (expose.count > 0) {
        return;
    }
    std::vector<XRectangle> clip;
    clip.reserve(exposed_.size());
    Rect bounds;
    for (const Rect& rect : exposed_) {
        clip.push_back({static_cast<short>(rect.left), static_cast<short>(rect.top),
                        static_cast<unsigned short>(rect.Width()),
                        static_cast<unsigned short>(rect.Height())});
        bounds = bounds.Union(rect);
    }
    exposed_.clear();
    XSetClipRectangles(display_, gc_, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
    Present(bounds);
    XSetClipMask(display_, gc_, None);
}

void X11FormPeer::OnConfigure(const XEvent& event)
{
    const XConfigureEvent& configure = event.xconfigure;
    if (configure.width == form_.ClientWidth() && configure.height == form_.ClientHeight()) {
        return;
    }
    form_.ClientResized(configure.width, configure.height);
    controls_.PaintAll();
}

// A press makes the server hold the pointer for this window until every button is up (its
// implicit grab): the moves and the release come here wherever the pointer goes, which is the
// form's capture.
void X11FormPeer::OnButton(const XEvent& event)
{
    const XButtonEvent& button = event.xbutton;
    const TShiftState held = ShiftOf(button.state);
    if (event.type == ButtonPress &&
        (button.button == kWheelAway || button.button == kWheelTowards)) {
        controls_.MouseWheel(held, button.button == kWheelAway ? kWheelDelta : -kWheelDelta,
                             button.x, button.y);
        return;
    }
    const std::optional<TMouseButton> which = MouseButtonOf(button.button);
    if (!which) {
        return;
    }
    // The server's state is from before the event: the button pressed is not in it yet, and the
    // one let go still is.
    if (event.type == ButtonPress) {
        controls_.MouseDown(*which, held | ButtonFlag(*which), button.x, button.y);
    } else {
        controls_.MouseUp(*which, held.Without(ButtonFlag(*which)), button.x, button.y);
    }
}

void X11FormPeer::OnMotion(XEvent& event)
{
    XEvent next{};
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != window_) {
            break;
        }
        XNextEvent(display_, &event);
    }
    const XMotionEvent& motion = event.xmotion;
    controls_.MouseMove(ShiftOf(motion.state), motion.x, motion.y);
}

// Another client's grab (or a menu's) takes the pointer away from a press held here.
void X11FormPeer::OnLeave(const XEvent& event)
{
    if (event.xcrossing.mode == NotifyGrab) {
        form_.CancelMouseCapture();
    }
    controls_.PointerLeft();
}

// The form sees each key first, by its virtual key, then the character it types. The server
// repeats only the press of a held key (detectable auto-repeat). As on a native button, a repeat
// of Space changes nothing: the button stays pressed until the release clicks it. Other keys act
// at each press, repeats too. Key codes are a byte on the wire.
void X11FormPeer::OnKey(XEvent& event)
{
    XKeyEvent& key = event.xkey;
    const TKey virtualKey = VirtualKeyOf(XLookupKeysym(&key, 0));
    const TShiftState shift = ShiftOf(key.state);
    const unsigned code = key.keycode;
    if (event.type == KeyRelease) {
        held_.reset(code);
        controls_.KeyUp(virtualKey, shift);
        return;
    }
    const bool repeat = held_.test(code);
    held_.set(code);
    if (virtualKey == vkSpace && repeat) {
        return;
    }
    const std::optional<char> typed = TypedCharacter(key);
    if (virtualKey != vkNone) {
        controls_.KeyDown(virtualKey, shift);
    }
    if (typed) {
        controls_.CharTyped(*typed);
    }
}

// Keys let go while the window had not the focus sent their releases elsewhere.
void X11FormPeer::OnFocus(const XEvent& event)
{
    if (event.type == FocusOut) {
        held_.reset();
    }
    controls_.WindowFocusChanged(event.type == FocusIn);
}

void X11FormPeer::OnClientMessage(const XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type != wmProtocols_ || message.format != 32) {
        return;
    }
    const auto protocol = static_cast<Atom>(message.data.l[0]); // NOLINT: format 32 means longs
    if (protocol == wmDeleteWindow_) {
        form_.Close();
    }
}

} // namespace toolkit
