// SPDX-License-Identifier: MIT
#include "win32_clipboard.h"

#include "pngfile/picture_png.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace toolkit {

namespace {

// Turns a PixelImage into two global memory blocks, a 24-bit DIB and a PNG stream, and offers both
// to the clipboard in one open session. Each block is allocated at its final size, filled under
// its lock and kept by a Global until SetClipboardData accepts it; only then is it released, so a
// refusal or a throw frees it. A throw while encoding or allocating comes before the clipboard is
// opened, so it cannot leave it open.
struct GlobalDeleter {
    void operator()(void* memory) const { GlobalFree(memory); }
};
// Memory for the clipboard, freed unless the clipboard took it.
using Global = std::unique_ptr<void, GlobalDeleter>;

Global Allocate(std::size_t bytes)
{
    // SetClipboardData needs movable memory. The handle is then not an address, which is why Write
    // locks it to get one.
    Global memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

// Fills the memory through its lock.
template <class Fill> void Write(const Global& memory, Fill&& fill)
{
    void* data = GlobalLock(memory.get());
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    fill(static_cast<std::uint8_t*>(data));
    GlobalUnlock(memory.get());
}

// 24 bits, so that no program takes a fourth byte for alpha; rows bottom-up, each a whole number
// of 4-byte words.
Global Dib(const PixelImage& image)
{
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t height = static_cast<std::size_t>(image.height);
    // Rounds the row's bytes up to a multiple of 4: width 5 gives 15, stored as 16; width 4 stays
    // at 12.
    const std::size_t stride = (3 * width + 3) & ~std::size_t{3};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = image.width;
    header.biHeight = image.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * height);
    Global memory = Allocate(sizeof(header) + (stride * height));
    Write(memory, [&](std::uint8_t* out) {
        std::memcpy(out, &header, sizeof(header));
        std::uint8_t* rows = out + sizeof(header);
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = rows + ((height - 1 - y) * stride);
            // GlobalAlloc does not clear this memory, so the padding at the row's end would
            // otherwise hold stray bytes.
            std::memset(row, 0, stride);
            for (std::size_t x = 0; x < width; ++x) {
                const Pixel pixel = image.pixels[(y * width) + x];
                // Lowest byte first, the DIB's blue, green, red order: 0x00112233 is stored as 33
                // 22 11, and the top byte is dropped.
                row[3 * x] = static_cast<std::uint8_t>(pixel);
                row[(3 * x) + 1] = static_cast<std::uint8_t>(pixel >> 8U);
                row[(3 * x) + 2] = static_cast<std::uint8_t>(pixel >> 16U);
            }
        }
    });
    return memory;
}

Global Png(const PixelImage& image)
{
    const std::vector<std::uint8_t> bytes =
        pngfile::EncodePicturePng(image.width, image.height, std::span(image.pixels));
    Global memory = Allocate(bytes.size());
    Write(memory, [&](std::uint8_t* out) { std::memcpy(out, bytes.data(), bytes.size()); });
    return memory;
}

// Another program may hold the clipboard for a moment.
bool Open(HWND owner)
{
    constexpr int kTries = 10;
    // Each failure is followed by a 10 ms sleep, so a clipboard that stays held blocks the caller
    // for about 100 ms.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (OpenClipboard(owner) != 0) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

} // namespace

std::string PutImageOnClipboard(HWND__* owner, const PixelImage& image)
{
    // Dib casts both sizes to std::size_t, where a negative one would become huge.
    if (image.width <= 0 || image.height <= 0) {
        return "there is no picture to copy";
    }
    // Made before the clipboard is opened: the program holds it as briefly as it can.
    Global dib = Dib(image);
    Global png = Png(image);
    const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
    if (!Open(owner)) {
        return "the clipboard is held by another program: error " + std::to_string(GetLastError());
    }
    std::string failure;
    if (EmptyClipboard() == 0) {
        failure = "cannot empty the clipboard: error " + std::to_string(GetLastError());
    } else {
        // The clipboard owns what it takes.
        if (SetClipboardData(CF_DIB, dib.get()) != nullptr) {
            (void)dib.release();
        } else {
            failure =
                "cannot put the bitmap on the clipboard: error " + std::to_string(GetLastError());
        }
        // The PNG is optional: if its format or data is refused, failure stays as the bitmap left
        // it.
        if (pngFormat != 0 && SetClipboardData(pngFormat, png.get()) != nullptr) {
            (void)png.release();
        }
    }
    CloseClipboard();
    return failure;
}

} // namespace toolkit
