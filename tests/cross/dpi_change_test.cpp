// SPDX-License-Identifier: MIT
// The main window follows a change of its monitor's DPI, in the program's own process under Wine
// on a private X server: Wine never sends WM_DPICHANGED itself, so the test sends it, with the
// rectangle Windows suggests for the window at the new DPI, and reads back what the user sees.
#include "Unit1.h"
#include "backends/win32/win32_form_peer.h"
#include "client_capture.h"
#include "expected_picture.h"
#include "image.h"
#include "main_layout.h"
#include "toolkit/application.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace toolkit {

// Where a rectangle differs, its edges.
void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom
         << ")";
}

} // namespace toolkit

namespace {

using toolkit::Rect;

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Device pixels for a logical length at dpi, to the nearest with halves up, as Windows rounds.
int Scaled(int logical, int dpi)
{
    return (2 * logical * dpi + 96) / (2 * 96);
}

Rect Scaled(const Rect& logical, int dpi)
{
    return {Scaled(logical.left, dpi), Scaled(logical.top, dpi), Scaled(logical.right, dpi),
            Scaled(logical.bottom, dpi)};
}

// The logical pixel under the centre of a device pixel.
int Source(int device, int dpi)
{
    return (2 * device + 1) * 96 / (2 * dpi);
}

Rect FromRect(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The window's outer rectangle, on the screen.
Rect WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return FromRect(rect);
}

// A child's rectangle in its parent's client coordinates.
Rect ChildRect(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return FromRect(rect);
}

Rect ClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return FromRect(rect);
}

// How the system makes up the rectangle it suggests for the window at a new DPI.
enum class Suggestion {
    // Windows 10's: the frame of the new DPI around the form's client area scaled.
    FrameOfTheDpi,
    // Windows 8.1's: the whole window scaled from the old DPI, each side rounded.
    Linear,
    // The frame that this system draws around the form's client area scaled.
    FrameAsDrawn,
};

const char* Name(Suggestion suggestion)
{
    switch (suggestion) {
    case Suggestion::FrameOfTheDpi:
        return "the frame of the DPI";
    case Suggestion::Linear:
        return "the window scaled";
    case Suggestion::FrameAsDrawn:
        return "the frame as drawn";
    }
    return "";
}

struct Caption {
    LOGFONTW font{};
    TEXTMETRICW metrics{};
};

// The font that the button shows its caption in, as the button reports it.
Caption CaptionFont(HWND button)
{
    Caption caption;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    EXPECT_NE(font, nullptr) << "the button keeps the system font";
    GetObjectW(font, sizeof(caption.font), &caption.font);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    GetTextMetricsW(screen, &caption.metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return caption;
}

class WineDpiChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        toolkit::RequireDerivedFormResource = true; // as the program's main() sets it
        toolkit::Application->Initialize();
        toolkit::Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        Form1->Show();
    }

    void SetUp() override
    {
        ASSERT_NE(Form1, nullptr);
        window_ = dynamic_cast<toolkit::Win32FormPeer&>(*Form1->Peer()).Window();
        button_ = FindWindowExW(window_, nullptr, L"BUTTON", nullptr);
        ASSERT_NE(button_, nullptr);
    }

    // What the program's message loop does for the messages waiting: each handled, then what
    // they drew shown.
    static void Settle()
    {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Form1->Present();
    }

    // Presses the button, as a click on it does, and waits until the picture is shown.
    void Press() const
    {
        SendMessageW(button_, BM_CLICK, 0, 0);
        Settle();
        UpdateWindow(window_);
    }

    // The rectangle that the system suggests for the window going from the DPI it is at to
    // dpi, its top-left corner at place.
    [[nodiscard]] RECT Suggest(Suggestion suggestion, int from, int dpi, POINT place) const
    {
        const MainLayout& layout = StoredMainLayout();
        const int width = Scaled(layout.clientWidth, dpi);
        const int height = Scaled(layout.clientHeight, dpi);
        SIZE size{};
        if (suggestion == Suggestion::FrameOfTheDpi) {
            RECT frame{0, 0, width, height};
            AdjustWindowRectExForDpi(&frame, kFormStyle, FALSE, 0, static_cast<UINT>(dpi));
            size = {frame.right - frame.left, frame.bottom - frame.top};
        } else if (suggestion == Suggestion::Linear) {
            const Rect window = WindowRect(window_);
            size = {MulDiv(window.Width(), dpi, from), MulDiv(window.Height(), dpi, from)};
        } else {
            size = {width + frame_.cx, height + frame_.cy};
        }
        return {place.x, place.y, place.x + size.cx, place.y + size.cy};
    }

    void ChangeDpi(int dpi, RECT suggested) const
    {
        SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Settle();
        UpdateWindow(window_);
    }

    // The frame that the system draws around the client area: Wine's is that of the system's
    // DPI, whatever the window's.
    SIZE frame_{};
    HWND window_ = nullptr;
    HWND button_ = nullptr;
};

// 96 -> 144 (the window moved right and down, as onto another monitor) -> 192 -> 144 -> 96, back
// where it started, each time with a suggestion made up as one system or another makes it.
TEST_F(WineDpiChangeTest, FollowsEachDpiAndComesBackAsItStarted)
{
    const MainLayout& layout = StoredMainLayout();
    const Rect startWindow = WindowRect(window_);
    ASSERT_EQ(ClientRect(window_), (Rect{0, 0, layout.clientWidth, layout.clientHeight}));
    ASSERT_EQ(ChildRect(button_), layout.button);
    const Caption startCaption = CaptionFont(button_);
    Press();
    const Image start = CaptureClient(window_);
    const std::uint32_t face = start.At(0, 0);
    ASSERT_NE(face, 0U) << "the form's face, not black";

    frame_ = {startWindow.Width() - layout.clientWidth, startWindow.Height() - layout.clientHeight};

    struct Step {
        int dpi;
        Suggestion suggestion;
        POINT place;
    };
    const POINT home{startWindow.left, startWindow.top};
    const POINT moved{home.x + 40, home.y + 30};
    int from = 96;
    for (const Step& step :
         {Step{144, Suggestion::FrameOfTheDpi, moved}, Step{192, Suggestion::Linear, home},
          Step{144, Suggestion::FrameAsDrawn, moved}, Step{96, Suggestion::FrameAsDrawn, home}}) {
        const int dpi = step.dpi;
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(dpi) + " dpi, suggesting " +
                     Name(step.suggestion));
        const RECT suggested = Suggest(step.suggestion, from, dpi, step.place);
        ChangeDpi(dpi, suggested);
        from = dpi;
        // The suggested place, and the size that holds the form's client area scaled in the
        // frame as drawn: the suggested rectangle itself where it counts that frame.
        const Rect window = WindowRect(window_);
        EXPECT_EQ(window, (Rect{suggested.left, suggested.top,
                                suggested.left + Scaled(layout.clientWidth, dpi) + frame_.cx,
                                suggested.top + Scaled(layout.clientHeight, dpi) + frame_.cy}));
        if (step.suggestion == Suggestion::FrameAsDrawn) {
            EXPECT_EQ(window, FromRect(suggested)) << "the suggested rectangle";
        }
        const Rect client = ClientRect(window_);
        EXPECT_EQ(client,
                  (Rect{0, 0, Scaled(layout.clientWidth, dpi), Scaled(layout.clientHeight, dpi)}));
        EXPECT_EQ(Form1->ClientWidth(), layout.clientWidth) << "the form keeps its size";
        EXPECT_EQ(Form1->ClientHeight(), layout.clientHeight);
        EXPECT_EQ(ChildRect(button_), Scaled(layout.button, dpi));

        // The caption's font: the message font of this DPI, its cell scaled with it.
        const Caption caption = CaptionFont(button_);
        EXPECT_EQ(caption.font.lfHeight, MulDiv(startCaption.font.lfHeight, dpi, 96));
        EXPECT_EQ(std::wstring(caption.font.lfFaceName),
                  std::wstring(startCaption.font.lfFaceName));
        EXPECT_NEAR(caption.metrics.tmHeight, startCaption.metrics.tmHeight * dpi / 96.0, 1.0);

        Press();
        const Image shown = CaptureClient(window_);
        const Rect scaled = Scaled(layout.paintArea, dpi);
        const Rect around =
            Rect{scaled.left - 2, scaled.top - 2, scaled.right + 2, scaled.bottom + 2}.Intersect(
                {0, 0, shown.width, shown.height});
        EXPECT_EQ(Differences(Crop(shown, around),
                              ExpectedScaledPicture(
                                  around, layout.clientWidth, layout.clientHeight,
                                  [dpi](int device) { return Source(device, dpi); }, face)),
                  0)
            << "the picture by the pixel-centre rule";
    }

    // Back at 96: the window, its button and every pixel of its client area as at the start.
    EXPECT_EQ(WindowRect(window_), startWindow);
    EXPECT_EQ(ChildRect(button_), layout.button);
    const Caption endCaption = CaptionFont(button_);
    EXPECT_EQ(endCaption.font.lfHeight, startCaption.font.lfHeight);
    EXPECT_EQ(endCaption.metrics.tmHeight, startCaption.metrics.tmHeight);
    const Image end = CaptureClient(window_);
    ASSERT_EQ(end.width, start.width);
    ASSERT_EQ(end.height, start.height);
    EXPECT_EQ(Differences(end, start), 0) << "the client area as at the start";
}

} // namespace
