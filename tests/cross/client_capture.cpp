// SPDX-License-Identifier: MIT
#include "client_capture.h"

#include <gtest/gtest.h>

#include <cstdint>

// Blits the window's client area into a 32-bit DIB section, whose memory can be read directly;
// without one the test fails and the image has its size but no pixels.
Image CaptureClient(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    Image image{client.right - client.left, client.bottom - client.top, {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    // Negative for top-down rows, so the first pixel in memory is the top left one.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr) {
        ADD_FAILURE() << "no DIB section of " << image.width << " x " << image.height;
    } else {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, image.width, image.height, dc, 0, 0, SRCCOPY);
        // GDI may batch the BitBlt, so it must finish before the bits are read.
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        image.pixels.assign(pixels, pixels + Area(image.width, image.height));
        for (std::uint32_t& pixel : image.pixels) {
            // The high byte holds no colour and could make equal pixels differ.
            pixel &= 0xFFFFFFU;
        }
        // A bitmap still selected into a DC can't be deleted.
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return image;
}
