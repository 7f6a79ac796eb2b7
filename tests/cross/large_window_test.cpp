// SPDX-License-Identifier: MIT
// The main window asked to be larger than Windows lets a window be, in the program's own process
// under Wine on a private X server: the system keeps it to its largest tracking size, and the
// picture must be the one of the client area that the window has when it draws, not the one of
// the size asked for.
#include "Unit1.h"
#include "backends/win32/win32_form_peer.h"
#include "client_capture.h"
#include "expected_picture.h"
#include "image.h"
#include "toolkit/application.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// What the program's message loop does for the messages waiting: each handled, then what they
// drew shown.
void Settle()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Form1->Present();
}

TEST(WineLargeWindowTest, PictureFollowsTheClientAreaThatTheSystemGives)
{
    toolkit::RequireDerivedFormResource = true; // as the program's main() sets it
    toolkit::Application->Initialize();
    toolkit::Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    HWND window = dynamic_cast<toolkit::Win32FormPeer&>(*Form1->Peer()).Window();

    // 4000 x 3000 on a screen of 2560 x 1600, as a window manager or a user might ask.
    SetWindowPos(window, nullptr, 0, 0, 4000, 3000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, GetSystemMetrics(SM_CXMAXTRACK)) << "the largest window";
    EXPECT_EQ(outer.bottom - outer.top, GetSystemMetrics(SM_CYMAXTRACK));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(Form1->ClientWidth(), client.right) << "the form has the client area's size";
    EXPECT_EQ(Form1->ClientHeight(), client.bottom);

    SendMessageW(FindWindowExW(window, nullptr, L"BUTTON", nullptr), BM_CLICK, 0, 0);
    Settle();
    UpdateWindow(window);
    const Image shown = CaptureClient(window);
    EXPECT_EQ(Differences(Crop(shown, ShownPaintArea(client.right, client.bottom)),
                          ExpectedPaintArea(client.right, client.bottom)),
              0)
        << "the picture of " << client.right << " x " << client.bottom;
}

} // namespace
