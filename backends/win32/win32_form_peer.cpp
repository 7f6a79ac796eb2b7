// SPDX-License-Identifier: MIT
// The form window's creation, the copy of the surface to the screen and one small handler per
// message. The window procedure at the top routes each message to its handler; the mouse goes to
// the form in its logical pixels, and the form decides which control gets it.
#include "win32_form_peer.h"

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/popup_menu.h"
#include "toolkit/tab_order.h"
#include "utf16.h"
#include "win32_device_context.h"
#include "win32_widget_set.h"

#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

// The class of every form window: the program's window class, then "Form".
const wchar_t* WindowClassName()
{
    static const std::wstring name =
        Utf8ToUtf16(std::string(TApplication::Identity().windowClass) + "Form");
    return name.c_str();
}

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Above IDOK and IDCANCEL, which dialog keys send on their own.
constexpr int kFirstButtonId = 100;

// The mouse's messages. The system still sees the releases: the right button's makes the
// WM_CONTEXTMENU that pops the form's menu.
LRESULT DispatchInput(Win32FormPeer& peer, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto keys = static_cast<unsigned>(GET_KEYSTATE_WPARAM(wParam));
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        peer.MouseButton(mbLeft, message == WM_LBUTTONDOWN, keys, x, y);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        peer.MouseButton(mbRight, message == WM_RBUTTONDOWN, keys, x, y);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        peer.MouseButton(mbMiddle, message == WM_MBUTTONDOWN, keys, x, y);
        break;
    case WM_MOUSEMOVE:
        peer.MouseMoved(keys, x, y);
        return 0;
    case WM_MOUSEWHEEL:
        if (peer.MouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), keys, x, y)) {
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        peer.CaptureLost(reinterpret_cast<HWND>(lParam)); // NOLINT(performance-no-int-to-ptr)
        return 0;
    case WM_CONTEXTMENU:
        // From the keyboard, lParam is -1 in both halves.
        if (peer.ContextMenu(lParam == -1, x, y)) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Dispatch(Win32FormPeer& peer, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        peer.Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the surface covers the whole client area: erasing would only flicker
    case WM_SIZE:
        // A minimised window reports an empty client area; the picture must outlive it.
        if (wParam != SIZE_MINIMIZED) {
            peer.Resized(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested =
            reinterpret_cast<const RECT*>(lParam); // NOLINT(performance-no-int-to-ptr)
        peer.DpiChanged(LOWORD(wParam),
                        {suggested->left, suggested->top, suggested->right, suggested->bottom});
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            peer.Command(LOWORD(wParam));
        }
        return 0;
    case DM_GETDEFID:
        return peer.DefaultButtonId() == 0 ? 0 : MAKELRESULT(peer.DefaultButtonId(), DC_HASDEFID);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            peer.Deactivated();
        }
        break;
    case WM_SETFOCUS:
        peer.FocusGained();
        return 0;
    case WM_CLOSE:
        peer.CloseRequested();
        return 0;
    default:
        return DispatchInput(peer, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The modifier keys and buttons held, from a mouse message's key state; Alt from the keyboard.
TShiftState ShiftOf(unsigned keys)
{
    TShiftState shift;
    const std::array<std::pair<unsigned, TShiftStateFlag>, 5> flags{{{MK_SHIFT, ssShift},
                                                                     {MK_CONTROL, ssCtrl},
                                                                     {MK_LBUTTON, ssLeft},
                                                                     {MK_RBUTTON, ssRight},
                                                                     {MK_MBUTTON, ssMiddle}}};
    for (const auto& [key, flag] : flags) {
        if ((keys & key) != 0) {
            shift = shift | flag;
        }
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift = shift | ssAlt;
    }
    return shift;
}

// The same for a key: the state of the keyboard as the message was posted.
TShiftState KeyShift()
{
    unsigned keys = 0;
    const std::array<std::pair<int, unsigned>, 5> held{{{VK_SHIFT, MK_SHIFT},
                                                        {VK_CONTROL, MK_CONTROL},
                                                        {VK_LBUTTON, MK_LBUTTON},
                                                        {VK_RBUTTON, MK_RBUTTON},
                                                        {VK_MBUTTON, MK_MBUTTON}}};
    for (const auto& [key, flag] : held) {
        if (GetKeyState(key) < 0) {
            keys |= flag;
        }
    }
    return ShiftOf(keys);
}

struct MenuDeleter {
    void operator()(HMENU__* menu) const { DestroyMenu(menu); }
};
using Menu = std::unique_ptr<HMENU__, MenuDeleter>;

// A caption as a menu shows it: & would mark the next letter as the item's access key.
std::wstring MenuText(const TMenuItem& item)
{
    std::wstring text;
    for (const wchar_t c : Utf8ToUtf16(item.Caption())) {
        text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    }
    if (!item.ShortCut().empty()) {
        text += L'\t' + Utf8ToUtf16(item.ShortCut());
    }
    return text;
}

// Each item's command is its index in the menu plus one: TrackPopupMenu answers 0 for none.
Menu MenuOf(const TPopupMenu& menu)
{
    Menu popup(CreatePopupMenu());
    if (!popup) {
        throw Exception("cannot make a menu: error " + std::to_string(GetLastError()));
    }
    UINT_PTR command = 1;
    for (const TMenuItem* item : menu.Items()) {
        const auto state = static_cast<UINT>(item->Enabled() ? MF_ENABLED : MF_GRAYED);
        const BOOL added = item->IsSeparator() ? AppendMenuW(popup.get(), MF_SEPARATOR, 0, nullptr)
                                               : AppendMenuW(popup.get(), MF_STRING | state,
                                                             command, MenuText(*item).c_str());
        if (added == 0) {
            throw Exception("cannot make a menu: error " + std::to_string(GetLastError()));
        }
        ++command;
    }
    return popup;
}

// Win32 hands pointers over as integers: the creation parameters in lParam, the peer in the
// window's user data.
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create =
            reinterpret_cast<const CREATESTRUCTW*>(lParam); // NOLINT(performance-no-int-to-ptr)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* peer = reinterpret_cast<Win32FormPeer*>( // NOLINT(performance-no-int-to-ptr)
        GetWindowLongPtrW(window, GWLP_USERDATA));
    if (peer == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception may unwind through the system's frames that called this procedure.
    LRESULT result = 0;
    peer->Form().Application().HandleEvent(
        [&] { result = Dispatch(*peer, window, message, wParam, lParam); });
    return result;
}

// The outer size of the window whose client area holds the form at this DPI.
Rect FrameOf(const TForm& form, const DpiScale& scale)
{
    return FrameFor(scale.ToDevice(form.ClientWidth()), scale.ToDevice(form.ClientHeight()),
                    kWindowStyle, scale.Dpi());
}

HWND CreateFormWindow(TForm& form, Win32FormPeer* peer, const DpiScale& scale)
{
    const Rect frame = FrameOf(form, scale);
    const std::wstring caption = Utf8ToUtf16(form.Caption());
    HWND window =
        CreateWindowExW(0, WindowClassName(), caption.c_str(), kWindowStyle,
                        scale.ToDevice(form.Left()), scale.ToDevice(form.Top()), frame.Width(),
                        frame.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), peer);
    if (window == nullptr) {
        throw Exception("cannot create the window \"" + form.Caption() + "\": error " +
                        std::to_string(GetLastError()));
    }
    return window;
}

void FillWith(HDC dc, Pixel background, std::span<const Rect> rects)
{
    // COLORREF and TColor share their layout.
    SetDCBrushColor(dc, ToColor(background));
    const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (const Rect& rect : rects) {
        if (!rect.IsEmpty()) {
            const RECT fill{rect.left, rect.top, rect.right, rect.bottom};
            FillRect(dc, &fill, brush);
        }
    }
}

BITMAPINFO TopDownDib(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Copies rect of the surface to the device context at the same place: the pixels of its kept area,
// and the background around them, filled. The window at 96 dpi.
void CopySurface(HDC dc, const Surface& surface, const Rect& rect)
{
    FillWith(dc, surface.Background(), surface.OutsideKeptArea(rect));
    const Rect kept = surface.KeptArea();
    const Rect area = rect.Intersect(kept);
    if (area.IsEmpty()) {
        return;
    }
    // A top-down DIB of just the kept area's rows being copied: the whole of it is drawn, so which
    // corner counts as its origin does not matter.
    const BITMAPINFO info = TopDownDib(kept.Width(), area.Height());
    const Pixel* rows = surface.KeptPixels()
                            .subspan(static_cast<std::size_t>(area.top - kept.top) *
                                     static_cast<std::size_t>(kept.Width()))
                            .data();
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.Width()),
                      static_cast<DWORD>(area.Height()), area.left - kept.left, 0, 0,
                      static_cast<UINT>(area.Height()), rows, &info, DIB_RGB_COLORS);
}

// Rows of device pixels made at a time: the copy's memory stays small whatever the DPI.
constexpr int kBandRows = 64;

// Shows device, a rectangle of the client area in device pixels, at a DPI other than 96: each
// device pixel takes the surface pixel under its centre, the background outside the kept area.
// GDI's own stretching rounds otherwise (Wine's, at 1.5, repeats the first pixel of each pair,
// not the second), so the pixels are placed here.
void CopySurfaceScaled(HDC dc, const Surface& surface, const DpiScale& scale, const Rect& device)
{
    const Rect kept = surface.KeptArea();
    // Kept pixels past the client area's edge are not the window's to show.
    const Rect shown = scale.Showing(kept.Intersect(surface.Bounds()));
    FillWith(dc, surface.Background(), device.Outside(shown));
    const Rect area = device.Intersect(shown);
    if (area.IsEmpty()) {
        return;
    }
    // Showing() puts every source inside the kept area; the clamps keep it so at any rounding.
    std::vector<std::size_t> columns;
    columns.reserve(static_cast<std::size_t>(area.Width()));
    for (int x = area.left; x < area.right; ++x) {
        columns.push_back(static_cast<std::size_t>(
            std::clamp(scale.SourceOf(x) - kept.left, 0, kept.Width() - 1)));
    }
    const std::span<const Pixel> pixels = surface.KeptPixels();
    const auto width = static_cast<std::size_t>(kept.Width());
    std::vector<Pixel> band(columns.size() * static_cast<std::size_t>(kBandRows));
    for (int top = area.top; top < area.bottom; top += kBandRows) {
        const int rows = std::min(kBandRows, area.bottom - top);
        auto out = band.begin();
        for (int y = top; y < top + rows; ++y) {
            const auto row = static_cast<std::size_t>(
                std::clamp(scale.SourceOf(y) - kept.top, 0, kept.Height() - 1));
            const std::span<const Pixel> source = pixels.subspan(row * width, width);
            out = std::transform(columns.begin(), columns.end(), out,
                                 [source](std::size_t column) { return source[column]; });
        }
        const BITMAPINFO info = TopDownDib(area.Width(), rows);
        SetDIBitsToDevice(dc, area.left, top, static_cast<DWORD>(area.Width()),
                          static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), band.data(),
                          &info, DIB_RGB_COLORS);
    }
}

} // namespace

void Win32FormPeer::FontDeleter::operator()(HFONT__* font) const
{
    DeleteObject(font);
}

void Win32FormPeer::RegisterWindowClass()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FormWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WindowClassName();
    if (RegisterClassExW(&windowClass) == 0) {
        throw Exception("cannot register the window class: error " +
                        std::to_string(GetLastError()));
    }
}

void Win32FormPeer::UnregisterWindowClass()
{
    UnregisterClassW(WindowClassName(), GetModuleHandleW(nullptr));
}

Win32FormPeer::Win32FormPeer(TForm& form, TWin32WidgetSet& widgets)
    : form_(form), widgets_(widgets), scale_(SystemDpi()),
      window_(CreateFormWindow(form, this, scale_))
{
    try {
        // Windows may have put the window on a monitor of another DPI than the system's.
        const DpiScale placed(WindowDpi(window_));
        if (placed != scale_) {
            scale_ = placed;
            const Rect frame = FrameOf(form_, scale_);
            SetWindowPos(window_, nullptr, 0, 0, frame.Width(), frame.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        font_.reset(CreateMessageFont(scale_.Dpi()));
        CreateControls();
    } catch (...) {
        Detach();
        throw;
    }
    widgets_.Register(*this);
}

Win32FormPeer::~Win32FormPeer()
{
    widgets_.Unregister(*this);
    Detach();
}

// Destroying the buttons and the window sends the window messages (focus, activation) that must
// no longer reach a peer whose buttons are going away, so the window forgets its peer first.
void Win32FormPeer::Detach()
{
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    labels_.clear();
    buttons_.clear();
    DestroyWindow(window_);
}

// Tab order is the order in which the buttons are made.
void Win32FormPeer::CreateControls()
{
    for (TButton* button : ButtonsInTabOrder(form_)) {
        const int id = kFirstButtonId + static_cast<int>(buttons_.size());
        buttons_.push_back(
            std::make_unique<Win32Button>(*button, window_, id, font_.get(), scale_));
    }
    for (TControl* control : form_.Controls()) {
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            labels_.push_back(std::make_unique<Win32Label>(*label, window_, font_.get(), scale_));
        }
    }
}

void Win32FormPeer::Show()
{
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Win32FormPeer::Hide()
{
    ShowWindow(window_, SW_HIDE);
}

// A copy that fails (out of memory) leaves its part of the window to the next WM_PAINT: the
// surface no longer counts it as dirty.
void Win32FormPeer::Present(const Rect& dirty)
{
    const Rect device = scale_.IsIdentity() ? dirty : scale_.Showing(dirty);
    try {
        const WindowDc dc(window_);
        CopyToDevice(dc.Get(), device);
    } catch (...) {
        const RECT missed{device.left, device.top, device.right, device.bottom};
        InvalidateRect(window_, &missed, FALSE);
        throw;
    }
}

void Win32FormPeer::Paint()
{
    const PaintDc dc(window_);
    const RECT& invalid = dc.Invalid();
    CopyToDevice(dc.Get(), {invalid.left, invalid.top, invalid.right, invalid.bottom});
}

void Win32FormPeer::CopyToDevice(HDC__* dc, const Rect& device)
{
    if (scale_.IsIdentity()) {
        CopySurface(dc, form_.ClientSurface(), device);
    } else {
        CopySurfaceScaled(dc, form_.ClientSurface(), scale_, device);
    }
}

// The form's client size is logical: the picture stays the one of that size, shown scaled.
void Win32FormPeer::Resized(int width, int height)
{
    if (placing_) {
        return;
    }
    if (scale_.IsIdentity()) {
        form_.ClientResized(width, height);
    } else {
        form_.ClientResized(scale_.ToLogical(width), scale_.ToLogical(height));
    }
}

// The form keeps its size in 96-dpi pixels: a change of DPI alone never changes the picture. The
// window takes the suggested place, and its size where the suggestion gives the form's client
// area; a suggestion that scales the whole window linearly, or counts a frame that the system
// does not draw at this DPI (Windows 8.1's, Wine's), is mended with the frame the window has.
void Win32FormPeer::DpiChanged(int dpi, const Rect& suggested)
{
    const int width = form_.ClientWidth();
    const int height = form_.ClientHeight();
    // Its size comes in device pixels at the new DPI, so the scale changes first.
    Rescale(DpiScale(dpi));
    // The form hears of the client area once, at its final size.
    placing_ = true;
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.Width(),
                 suggested.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    placing_ = false;
    // A minimised window has no client area, a maximised one that of its monitor.
    if (IsIconic(window_) != 0) {
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    const int wider = scale_.ToDevice(width) - client.right;
    const int taller = scale_.ToDevice(height) - client.bottom;
    if (IsZoomed(window_) == 0 && (wider != 0 || taller != 0)) {
        placing_ = true;
        SetWindowPos(window_, nullptr, 0, 0, suggested.Width() + wider, suggested.Height() + taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        placing_ = false;
        GetClientRect(window_, &client);
    }
    Resized(client.right, client.bottom);
}

void Win32FormPeer::Rescale(const DpiScale& scale)
{
    scale_ = scale;
    // The buttons let go of the old font before it goes.
    Font font(CreateMessageFont(scale_.Dpi()));
    for (const auto& button : buttons_) {
        button->Rescale(font.get(), scale_);
    }
    for (const auto& label : labels_) {
        label->Rescale(font.get(), scale_);
    }
    font_ = std::move(font);
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32FormPeer::Command(int id)
{
    if (id == IDOK) {
        id = DefaultButtonId();
    }
    for (const auto& button : buttons_) {
        if (button->Id() == id) {
            button->Button().Click();
        }
    }
}

void Win32FormPeer::FocusGained()
{
    HWND focus = ButtonOf(lastFocus_) != nullptr ? lastFocus_ : nullptr;
    if (focus == nullptr && !buttons_.empty()) {
        focus = buttons_.front()->Window();
    }
    if (focus != nullptr) {
        SetFocus(focus);
    }
}

void Win32FormPeer::Deactivated()
{
    lastFocus_ = GetFocus();
}

void Win32FormPeer::CloseRequested()
{
    form_.Close();
}

// Device pixel d shows the logical pixel under its centre: the mouse there is at that pixel.
int Win32FormPeer::Logical(int device) const
{
    return scale_.IsIdentity() ? device : scale_.SourceOf(device);
}

// The window holds the mouse from the first press until no button is held, so that a drag that
// leaves the window still ends in it.
void Win32FormPeer::MouseButton(TMouseButton button, bool down, unsigned keys, int x, int y)
{
    if (down) {
        if (GetCapture() != window_) {
            SetCapture(window_);
        }
        form_.MouseDown(button, ShiftOf(keys), Logical(x), Logical(y));
        return;
    }
    form_.MouseUp(button, ShiftOf(keys), Logical(x), Logical(y));
    // After the form's release: the capture's end then finds no hold to cancel.
    if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == window_) {
        ReleaseCapture();
    }
}

void Win32FormPeer::MouseMoved(unsigned keys, int x, int y)
{
    form_.MouseMove(ShiftOf(keys), Logical(x), Logical(y));
}

bool Win32FormPeer::MouseWheel(int delta, unsigned keys, int screenX, int screenY)
{
    POINT at{screenX, screenY};
    ScreenToClient(window_, &at);
    return form_.MouseWheel(ShiftOf(keys), delta, Logical(at.x), Logical(at.y));
}

void Win32FormPeer::CaptureLost(HWND__* taker)
{
    if (taker != window_) {
        form_.CancelMouseCapture();
    }
}

// The system's request for a menu: the right button's release, or a key that the form did not
// see as the Menu key. A point outside the client area (the title bar) is the system's.
bool Win32FormPeer::ContextMenu(bool fromKeyboard, int screenX, int screenY)
{
    if (fromKeyboard) {
        return form_.KeyDown(vkApps, {}) == vkNone;
    }
    POINT at{screenX, screenY};
    ScreenToClient(window_, &at);
    RECT client{};
    GetClientRect(window_, &client);
    if (PtInRect(&client, at) == 0) {
        return false;
    }
    return form_.ContextPopup(Logical(at.x), Logical(at.y));
}

// Keys posted to the focused button reach the form here, before the dialog keys (Tab, Enter,
// the arrows) are handled and before the button: what the form takes is not dispatched at all.
bool Win32FormPeer::PreviewKey(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const auto key = static_cast<TKey>(message.wParam);
        const bool taken = form_.KeyDown(key, KeyShift()) == vkNone;
        if (key == VK_APPS) {
            menuKeyTaken_ = taken;
        }
        return taken;
    }
    case WM_KEYUP:
        // The system asks for the menu again at the Menu key's release.
        if (message.wParam == VK_APPS && menuKeyTaken_) {
            menuKeyTaken_ = false;
            return true;
        }
        return false;
    case WM_CHAR: {
        // The toolkit's characters are ASCII; others go to the control as they are.
        constexpr WPARAM kLastAscii = 0x7F;
        if (message.wParam == 0 || message.wParam > kLastAscii) {
            return false;
        }
        return form_.CharTyped(static_cast<char>(message.wParam)) == 0;
    }
    default:
        return false;
    }
}

// Runs the menu's own loop until an item is chosen or the menu dismissed; the window's messages,
// queued calls among them, are handled meanwhile.
std::optional<std::size_t> Win32FormPeer::ShowPopupMenu(const TPopupMenu& menu, Point at)
{
    const Menu popup = MenuOf(menu);
    POINT screen{scale_.ToDevice(at.x), scale_.ToDevice(at.y)};
    ClientToScreen(window_, &screen);
    const BOOL chosen =
        TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       screen.x, screen.y, 0, window_, nullptr);
    if (chosen <= 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(chosen - 1);
}

void Win32FormPeer::ControlChanged(TControl& control)
{
    for (const auto& label : labels_) {
        if (&label->Label() == &control) {
            label->CaptionChanged();
        }
    }
}

int Win32FormPeer::DefaultButtonId() const
{
    if (const Win32Button* focused = ButtonOf(GetFocus())) {
        return focused->Id();
    }
    return buttons_.empty() ? 0 : buttons_.front()->Id();
}

const Win32Button* Win32FormPeer::ButtonOf(HWND__* window) const
{
    for (const auto& button : buttons_) {
        if (button->Window() == window) {
            return button.get();
        }
    }
    return nullptr;
}

} // namespace toolkit
