/*
 * Runs the program's form on the in-memory back end to get the picture a click should leave, then
 * waits for the real window's visible paint area to match it pixel for pixel.
 */
#include "expected_picture.h"

#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"

#include <stdexcept>

Capture ExpectedClientArea(int clientWidth, int clientHeight)
{
    toolkit::TApplication application{std::make_unique<toolkit::MemoryWidgetSet>()};
    TForm1* form = nullptr;
    application.CreateForm(form);
    if (form == nullptr) {
        throw std::runtime_error("the main window could not be made in memory");
    }
    form->Show();
    // The size goes in before the click, so that the click draws for this client size.
    form->ClientResized(clientWidth, clientHeight);
    form->Button1->Click();
    const toolkit::Surface& surface = form->ClientSurface();
    return {surface.Width(), surface.Height(), {surface.Pixels().begin(), surface.Pixels().end()}};
}

int Differences(const Capture& capture, const Capture& expected, const toolkit::Rect& rect)
{
    int count = 0;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            // The capture starts at rect's corner, the expected image at the client area's: with
            // rect at (16, 8), capture pixel (0, 0) is compared with expected (16, 8).
            count += capture.At(x, y) != expected.At(rect.left + x, rect.top + y) ? 1 : 0;
        }
    }
    return count;
}

int WaitForPicture(const XTestClient& client, int clientWidth, int clientHeight,
                   std::chrono::milliseconds timeout)
{
    const toolkit::Rect shown = kPaintArea.Intersect({0, 0, clientWidth, clientHeight});
    // At 1 x 1 nothing of the paint area shows, which counts as a match without waiting.
    if (shown.IsEmpty()) {
        return 0;
    }
    const Capture expected = ExpectedClientArea(clientWidth, clientHeight);
    const Capture grabbed = client.WaitFor(
        shown, [&](const Capture& c) { return Differences(c, expected, shown) == 0; }, timeout);
    return Differences(grabbed, expected, shown);
}
