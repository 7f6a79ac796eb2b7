// SPDX-License-Identifier: MIT
#include "win32_dpi.h"

#include "win32_device_context.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace toolkit {

namespace {

// Wide enough for any int times any DPI.
using Wide = std::int64_t;

int Narrow(Wide value)
{
    return static_cast<int>(
        std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// value * numerator / denominator to the nearest, halves away from zero; both factors positive.
int Rounded(int value, int numerator, int denominator)
{
    const Wide magnitude =
        (2 * (value < 0 ? -Wide{value} : Wide{value}) * numerator + denominator) /
        (2 * Wide{denominator});
    return Narrow(value < 0 ? -magnitude : magnitude);
}

// Entry points of user32 that older Windows (and Wine) may lack, looked up once.
template <typename Function> Function* User32Entry(const char* name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC entry = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry));
}

} // namespace

int DpiScale::ToDevice(int logical) const
{
    return Rounded(logical, dpi_, kLogicalDpi);
}

int DpiScale::ToLogical(int device) const
{
    return Rounded(device, kLogicalDpi, dpi_);
}

Rect DpiScale::ToDevice(const Rect& logical) const
{
    return {ToDevice(logical.left), ToDevice(logical.top), ToDevice(logical.right),
            ToDevice(logical.bottom)};
}

int SystemDpi()
{
    static const auto forSystem = User32Entry<decltype(GetDpiForSystem)>("GetDpiForSystem");
    if (forSystem != nullptr) {
        return static_cast<int>(forSystem());
    }
    const WindowDc screen(nullptr);
    const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : kLogicalDpi;
    return dpi > 0 ? dpi : kLogicalDpi;
}

int WindowDpi(HWND__* window)
{
    static const auto forWindow = User32Entry<decltype(GetDpiForWindow)>("GetDpiForWindow");
    const int dpi = forWindow != nullptr ? static_cast<int>(forWindow(window)) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

Rect FrameFor(int width, int height, unsigned long style, int dpi)
{
    static const auto forDpi =
        User32Entry<decltype(AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, width, height};
    // The system's metrics are those of the system DPI.
    if (dpi == SystemDpi() || forDpi == nullptr ||
        forDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi)) == 0) {
        frame = {0, 0, width, height};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    }
    return {frame.left, frame.top, frame.right, frame.bottom};
}

HFONT__* CreateMessageFont(int dpi)
{
    static const auto forDpi =
        User32Entry<decltype(SystemParametersInfoForDpi)>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    const int system = SystemDpi();
    // The system's metrics are those of the system DPI.
    if (dpi == system || forDpi == nullptr ||
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi)) ==
            0) {
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) == 0) {
            return nullptr;
        }
        LOGFONTW& font = metrics.lfMessageFont;
        font.lfHeight = MulDiv(font.lfHeight, dpi, system);
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

} // namespace toolkit
