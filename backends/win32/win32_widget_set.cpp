// SPDX-License-Identifier: MIT
#include "win32_widget_set.h"

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "utf16.h"
#include "win32_form_peer.h"

#include <windows.h>

#include <commctrl.h>

// <windows.h> maps FindResource to FindResourceW, which would rename the toolkit's member.
#undef FindResource

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace toolkit {

namespace {

// Tab, Enter and Space work on a form as in a dialog box. Every peer registered with the set is
// one that it made.
bool IsDialogKey(MSG& message, const std::vector<FormPeer*>& peers)
{
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    const bool ours = std::any_of(peers.begin(), peers.end(), [root](const FormPeer* peer) {
        return dynamic_cast<const Win32FormPeer&>(*peer).Window() == root;
    });
    return ours && IsDialogMessageW(root, &message) != 0;
}

} // namespace

TWin32WidgetSet::TWin32WidgetSet()
{
    // Loads the version 6 common controls that the manifest asks for: the themed buttons.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Win32FormPeer::RegisterWindowClass();
}

TWin32WidgetSet::~TWin32WidgetSet()
{
    Win32FormPeer::UnregisterWindowClass();
}

std::unique_ptr<FormPeer> TWin32WidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<Win32FormPeer>(form, *this);
}

void TWin32WidgetSet::Run(TApplication& application)
{
    MSG message{};
    while (!application.Terminated()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break; // WM_QUIT, or no message queue left to read
        }
        if (!IsDialogKey(message, Peers())) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        PresentAll();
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
