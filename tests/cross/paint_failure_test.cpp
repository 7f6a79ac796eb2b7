// SPDX-License-Identifier: MIT
// The main window's paint and present running out of memory, in the program's own process under
// Wine on a private X server: the copy of the surface fails once, at its first allocation, and the
// window must hand back every device context it took, finish the paint, and show the picture
// again. At 144 dpi, where the copy places each device pixel itself and so needs memory.
#include "Unit1.h"
#include "backends/win32/win32_dpi.h"
#include "backends/win32/win32_form_peer.h"
#include "backends/win32/win32_widget_set.h"
#include "client_capture.h"
#include "image.h"
#include "toolkit/application.h"
#include "toolkit/paint_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The thread whose next allocation fails; 0 for none.
std::atomic<DWORD> failingThread{0};

// The next allocation on this thread throws std::bad_alloc, once.
void FailNextAllocation()
{
    failingThread = GetCurrentThreadId();
}

// Whether the allocation that was to fail has been made.
bool AllocationFailed()
{
    return failingThread == 0;
}

} // namespace

// The library's operator delete frees what malloc gave, as its operator new takes it from malloc.
void* operator new(std::size_t size)
{
    DWORD thread = GetCurrentThreadId();
    if (failingThread == thread && failingThread.compare_exchange_strong(thread, 0)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

namespace {

// The calls that lend a device context and hand it back, counted where the program makes them:
// its entries in the .exe's import table, which the back end linked in calls through, are
// pointed at counters that pass each call on.
using GetDcEntry = HDC(WINAPI*)(HWND);
using ReleaseDcEntry = int(WINAPI*)(HWND, HDC);
using BeginPaintEntry = HDC(WINAPI*)(HWND, PAINTSTRUCT*);
using EndPaintEntry = BOOL(WINAPI*)(HWND, const PAINTSTRUCT*);

GetDcEntry getDc = nullptr;
ReleaseDcEntry releaseDc = nullptr;
BeginPaintEntry beginPaint = nullptr;
EndPaintEntry endPaint = nullptr;
// Lent and not yet handed back.
int heldDcs = 0;
int openPaints = 0;

HDC WINAPI CountedGetDc(HWND window)
{
    HDC dc = getDc(window);
    heldDcs += dc != nullptr ? 1 : 0;
    return dc;
}

int WINAPI CountedReleaseDc(HWND window, HDC dc)
{
    const int released = releaseDc(window, dc);
    heldDcs -= released != 0 ? 1 : 0;
    return released;
}

HDC WINAPI CountedBeginPaint(HWND window, PAINTSTRUCT* paint)
{
    HDC dc = beginPaint(window, paint);
    openPaints += dc != nullptr ? 1 : 0;
    return dc;
}

BOOL WINAPI CountedEndPaint(HWND window, const PAINTSTRUCT* paint)
{
    --openPaints;
    return endPaint(window, paint);
}

// Points the .exe's import of user32's function at replacement; returns the function, or null
// when the .exe does not import it.
template <class Entry> Entry Redirect(const char* function, Entry replacement)
{
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const auto target =
        reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(L"user32.dll"), function));
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
             entry->u1.Function != 0; ++entry) {
            if (entry->u1.Function != target) {
                continue;
            }
            DWORD access = 0;
            VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), PAGE_READWRITE,
                           &access);
            entry->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), access, &access);
            return reinterpret_cast<Entry>(target);
        }
    }
    return nullptr;
}

constexpr int kDpi = 144;

class WinePaintFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        toolkit::RequireDerivedFormResource = true; // as the program's main() sets it
        getDc = Redirect<GetDcEntry>("GetDC", CountedGetDc);
        releaseDc = Redirect<ReleaseDcEntry>("ReleaseDC", CountedReleaseDc);
        beginPaint = Redirect<BeginPaintEntry>("BeginPaint", CountedBeginPaint);
        endPaint = Redirect<EndPaintEntry>("EndPaint", CountedEndPaint);
        toolkit::Application->Initialize();
        toolkit::Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        Form1->Show();
        // Wine never changes the DPI itself: the message says what Windows would.
        HWND window = Window();
        RECT place{};
        GetWindowRect(window, &place);
        RECT suggested{place.left, place.top,
                       place.left + MulDiv(place.right - place.left, kDpi, 96),
                       place.top + MulDiv(place.bottom - place.top, kDpi, 96)};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi),
                     reinterpret_cast<LPARAM>(&suggested));
        SendMessageW(FindWindowExW(window, nullptr, L"BUTTON", nullptr), BM_CLICK, 0, 0);
        Settle();
        PresentAll();
        UpdateWindow(window);
    }

    void SetUp() override
    {
        ASSERT_NE(getDc, nullptr) << "the .exe calls GetDC";
        ASSERT_NE(releaseDc, nullptr);
        ASSERT_NE(beginPaint, nullptr);
        ASSERT_NE(endPaint, nullptr);
        ASSERT_NE(Form1, nullptr);
        picture_ = CaptureClient(Window());
        ASSERT_NE(picture_.At(picture_.width / 2, picture_.height / 3), picture_.At(0, 0))
            << "the picture, not the form's face alone";
    }

    static HWND Window() { return dynamic_cast<toolkit::Win32FormPeer&>(*Form1->Peer()).Window(); }

    // The step of the program's message loop that shows what the messages drew.
    static void PresentAll()
    {
        dynamic_cast<toolkit::TWin32WidgetSet&>(toolkit::Application->Widgets()).PresentAll();
    }

    // Handles the messages waiting, as the message loop does, and returns how many of them were
    // WM_PAINT; a window that is never validated would repaint without end, so at most 100.
    static int Settle()
    {
        int paints = 0;
        MSG message{};
        for (int handled = 0;
             handled < 100 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0; ++handled) {
            paints += message.message == WM_PAINT ? 1 : 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return paints;
    }

    // The screen's copy of the picture lost, as a window over it would lose it.
    static void Blacken()
    {
        const toolkit::Rect shown = toolkit::DpiScale(kDpi).Showing(Form1->PaintBox1->BoundsRect());
        const RECT area{shown.left, shown.top, shown.right, shown.bottom};
        HDC dc = GetDC(Window());
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(Window(), dc);
    }

    // Every DC that was lent handed back, every paint finished, and the program going on.
    static void ExpectEverythingHandedBack()
    {
        EXPECT_EQ(heldDcs, 0) << "device contexts not released";
        EXPECT_EQ(openPaints, 0) << "paints begun and not ended";
        EXPECT_FALSE(toolkit::Application->Terminated()) << "running out of memory ends an event";
    }

    Image picture_;
};

TEST_F(WinePaintFailureTest, PaintOutOfMemoryEndsThePaintAndTheNextPaintShowsThePicture)
{
    Blacken();
    InvalidateRect(Window(), nullptr, FALSE);
    FailNextAllocation();
    UpdateWindow(Window());
    ASSERT_TRUE(AllocationFailed()) << "the paint allocates";
    ExpectEverythingHandedBack();
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(Window(), &update, FALSE)) << "the window left invalid";
    EXPECT_EQ(Settle(), 0) << "repainted without end";

    InvalidateRect(Window(), nullptr, FALSE);
    UpdateWindow(Window());
    EXPECT_EQ(Differences(CaptureClient(Window()), picture_), 0);
    ExpectEverythingHandedBack();
}

// The copy to the screen that fails leaves its part to WM_PAINT, which shows it.
TEST_F(WinePaintFailureTest, PresentOutOfMemoryHandsTheDcBackAndLeavesThePictureToThePaint)
{
    Blacken();
    Form1->ClientSurface().Invalidate(Form1->PaintBox1->BoundsRect());
    FailNextAllocation();
    PresentAll();
    ASSERT_TRUE(AllocationFailed()) << "the present allocates";
    ExpectEverythingHandedBack();
    EXPECT_EQ(Settle(), 1) << "one paint of what the present missed";
    EXPECT_EQ(Differences(CaptureClient(Window()), picture_), 0);
    ExpectEverythingHandedBack();
}

} // namespace
