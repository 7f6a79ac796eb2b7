// SPDX-License-Identifier: MIT
// The form window's creation, the copy of the surface to the screen and one small handler per
// message. The window procedure at the top routes each message to its handler.
#include "win32_form_peer.h"

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/tab_order.h"
#include "utf16.h"
#include "win32_widget_set.h"

#include <windows.h>

#include <cstddef>
#include <string>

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
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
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

HWND CreateFormWindow(TForm& form, Win32FormPeer* peer)
{
    RECT frame{0, 0, form.ClientWidth(), form.ClientHeight()};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    const std::wstring caption = Utf8ToUtf16(form.Caption());
    HWND window = CreateWindowExW(0, WindowClassName(), caption.c_str(), kWindowStyle, form.Left(),
                                  form.Top(), frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), peer);
    if (window == nullptr) {
        throw Exception("cannot create the window \"" + form.Caption() + "\": error " +
                        std::to_string(GetLastError()));
    }
    return window;
}

// Copies rect of the surface to the device context at the same place: the pixels of its extent,
// and the background around them, filled.
void CopySurface(HDC dc, const Surface& surface, const Rect& rect)
{
    // COLORREF and TColor share their layout.
    SetDCBrushColor(dc, ToColor(surface.Background()));
    const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (const Rect& outside : surface.OutsideExtent(rect)) {
        if (!outside.IsEmpty()) {
            const RECT fill{outside.left, outside.top, outside.right, outside.bottom};
            FillRect(dc, &fill, brush);
        }
    }
    const Rect extent = surface.Extent();
    const Rect area = rect.Intersect(extent);
    if (area.IsEmpty()) {
        return;
    }
    // A top-down DIB of just the extent's rows being copied: the whole of it is drawn, so which
    // corner counts as its origin does not matter.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = extent.Width();
    info.bmiHeader.biHeight = -area.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const Pixel* rows = surface.Pixels()
                            .subspan(static_cast<std::size_t>(area.top - extent.top) *
                                     static_cast<std::size_t>(extent.Width()))
                            .data();
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.Width()),
                      static_cast<DWORD>(area.Height()), area.left - extent.left, 0, 0,
                      static_cast<UINT>(area.Height()), rows, &info, DIB_RGB_COLORS);
}

} // namespace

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
    : form_(form), widgets_(widgets), window_(CreateFormWindow(form, this))
{
    try {
        CreateButtons();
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
    buttons_.clear();
    DestroyWindow(window_);
}

// Tab order is the order in which the buttons are made.
void Win32FormPeer::CreateButtons()
{
    for (TButton* button : ButtonsInTabOrder(form_)) {
        const int id = kFirstButtonId + static_cast<int>(buttons_.size());
        buttons_.push_back(
            std::make_unique<Win32Button>(*button, window_, id, widgets_.MessageFont()));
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

void Win32FormPeer::Present(const Rect& dirty)
{
    HDC dc = GetDC(window_);
    CopySurface(dc, form_.ClientSurface(), dirty);
    ReleaseDC(window_, dc);
}

void Win32FormPeer::Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    const RECT& invalid = paint.rcPaint;
    CopySurface(dc, form_.ClientSurface(),
                {invalid.left, invalid.top, invalid.right, invalid.bottom});
    EndPaint(window_, &paint);
}

void Win32FormPeer::Resized(int width, int height)
{
    form_.ClientResized(width, height);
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
