// SPDX-License-Identifier: MIT
#include "win32_widget_set.h"

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/pixel_image.h"
#include "utf16.h"
#include "win32_clipboard.h"
#include "win32_form_peer.h"
#include "win32_save_dialog.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

// <windows.h> maps FindResource to FindResourceW, which would rename the toolkit's member.
#undef FindResource

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace toolkit {

namespace {

// The form window that message went to, itself or through one of its controls. Every peer
// registered with the set is one that it made.
Win32FormPeer* PeerOf(const MSG& message, const std::vector<FormPeer*>& peers)
{
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    const auto found = std::find_if(peers.begin(), peers.end(), [root](const FormPeer* peer) {
        return dynamic_cast<const Win32FormPeer&>(*peer).Window() == root;
    });
    return found == peers.end() ? nullptr : &dynamic_cast<Win32FormPeer&>(**found);
}

// Tab, Enter and Space work on a form as in a dialog box.
bool IsDialogKey(MSG& message, const Win32FormPeer* peer)
{
    return peer != nullptr && IsDialogMessageW(peer->Window(), &message) != 0;
}

constexpr UINT kWakeMessage = WM_APP;

const wchar_t* MessageClassName()
{
    static const std::wstring name =
        Utf8ToUtf16(std::string(TApplication::Identity().windowClass) + "Messages");
    return name.c_str();
}

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create =
            reinterpret_cast<const CREATESTRUCTW*>(lParam); // NOLINT(performance-no-int-to-ptr)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* widgets = reinterpret_cast<TWin32WidgetSet*>( // NOLINT(performance-no-int-to-ptr)
        GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kWakeMessage && widgets != nullptr) {
        widgets->Woken();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateMessageWindow(TWin32WidgetSet* widgets)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = MessageWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = MessageClassName();
    if (RegisterClassExW(&windowClass) == 0) {
        throw Exception("cannot register the window class: error " +
                        std::to_string(GetLastError()));
    }
    HWND window = CreateWindowExW(0, MessageClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), widgets);
    if (window == nullptr) {
        const DWORD error = GetLastError();
        UnregisterClassW(MessageClassName(), GetModuleHandleW(nullptr));
        throw Exception("cannot create the program's message window: error " +
                        std::to_string(error));
    }
    return window;
}

} // namespace

TWin32WidgetSet::TWin32WidgetSet()
{
    // Loads the version 6 common controls that the manifest asks for: the themed buttons.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Without COM the program saves without a dialog.
    com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    try {
        messages_ = CreateMessageWindow(this);
        Win32FormPeer::RegisterWindowClass();
    } catch (...) {
        if (messages_ != nullptr) {
            DestroyWindow(messages_);
            UnregisterClassW(MessageClassName(), GetModuleHandleW(nullptr));
        }
        if (com_) {
            CoUninitialize();
        }
        throw;
    }
}

TWin32WidgetSet::~TWin32WidgetSet()
{
    Win32FormPeer::UnregisterWindowClass();
    DestroyWindow(messages_);
    UnregisterClassW(MessageClassName(), GetModuleHandleW(nullptr));
    if (com_) {
        CoUninitialize();
    }
}

std::unique_ptr<FormPeer> TWin32WidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<Win32FormPeer>(form, *this);
}

void TWin32WidgetSet::Run(TApplication& application)
{
    application_ = &application;
    // Calls queued before the loop, whose wake-up a message box's loop may have dispatched.
    application.ProcessAsyncCalls();
    MSG message{};
    while (!application.Terminated()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break; // WM_QUIT, or no message queue left to read
        }
        Win32FormPeer* peer = PeerOf(message, Peers());
        bool taken = false;
        if (peer != nullptr) {
            application.HandleEvent([&] { taken = peer->PreviewKey(message); });
        }
        if (!taken && !IsDialogKey(message, peer)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        PresentAll();
    }
    application_ = nullptr;
}

void TWin32WidgetSet::WakeForAsyncCalls() noexcept
{
    if (!wakePosted_.exchange(true) && PostMessageW(messages_, kWakeMessage, 0, 0) == 0) {
        wakePosted_ = false; // the queue is full: the next call tries again
    }
}

// The flag goes down before the calls are taken: a call queued after that posts again.
void TWin32WidgetSet::Woken()
{
    wakePosted_ = false;
    if (application_ != nullptr) {
        application_->ProcessAsyncCalls();
    }
}

std::optional<std::string> TWin32WidgetSet::RunSaveDialog(const SaveDialogRequest& request)
{
    const auto* owner = dynamic_cast<const Win32FormPeer*>(request.owner);
    std::string failure;
    std::optional<std::string> chosen =
        ShowFileSaveDialog(request, owner != nullptr ? owner->Window() : nullptr, failure);
    if (!failure.empty()) {
        ShowWarning(failure);
    }
    return chosen;
}

void TWin32WidgetSet::SetClipboardImage(PixelImage image)
{
    if (const std::string failure = PutImageOnClipboard(messages_, image); !failure.empty()) {
        ShowWarning(failure);
    }
}

void TWin32WidgetSet::ShowError(std::string_view message)
{
    const std::wstring text = Utf8ToUtf16(message);
    const std::wstring title = Utf8ToUtf16(TApplication::Identity().name);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}

// A box would stop the program until it is dismissed; a debugger, or standard error when the
// program was started with one, shows the warning instead.
void TWin32WidgetSet::ShowWarning(std::string_view message)
{
    const std::string line =
        std::string(TApplication::Identity().name) + ": " + std::string(message) + "\n";
    OutputDebugStringW(Utf8ToUtf16(line).c_str());
    (void)std::fputs(line.c_str(), stderr);
}

std::optional<std::string_view> TWin32WidgetSet::FindResource(std::string_view name) const
{
    const std::wstring wideName = Utf8ToUtf16(name);
    HRSRC resource = FindResourceW(nullptr, wideName.c_str(), RT_RCDATA);
    HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return std::nullopt;
    }
    return std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, resource));
}

TColor TWin32WidgetSet::ButtonFaceColor() const
{
    // COLORREF has TColor's layout.
    return GetSysColor(COLOR_BTNFACE);
}

} // namespace toolkit
