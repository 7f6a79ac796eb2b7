// SPDX-License-Identifier: MIT
// A PNG file's head read back through libpng: its size and its text chunks.
#include "pngfile/png_writer.h"
#include "pngfile/text_chunks.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace pngfile {

namespace {

struct Reading {
    png_struct* png = nullptr;
    png_info* info = nullptr;
    std::FILE* file = nullptr;
    char message[256]{};
};

void OnError(png_struct* png, const char* message)
{
    auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
    (void)std::snprintf(reading->message, sizeof reading->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_struct* /*png*/, const char* /*message*/) {}

// libpng reports an error by a longjmp back to the setjmp here: nothing between the two owns
// anything that needs destroying.
bool ReadInfo(Reading& reading)
{
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's way of reporting errors; see above.
    if (setjmp(png_jmpbuf(reading.png)) != 0) {
        return false;
    }
    png_init_io(reading.png, reading.file);
    png_read_info(reading.png, reading.info);
    return true;
}

} // namespace

PngHead ReadPngHead(const std::filesystem::path& path)
{
    const auto fail = [&path](const std::string& why) {
        return Error("cannot read \"" + path.string() + "\": " + why);
    };
    Reading reading;
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): closed below on every path
    reading.file = std::fopen(path.c_str(), "rb");
    if (reading.file == nullptr) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
        throw fail(std::strerror(errno));
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(reading.file, std::fclose);
    std::array<unsigned char, 8> signature{};
    if (std::fread(signature.data(), 1, signature.size(), reading.file) != signature.size() ||
        png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
        throw fail("it is not a PNG file");
    }
    std::rewind(reading.file);
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, OnError, OnWarning);
    if (reading.png != nullptr) {
        reading.info = png_create_info_struct(reading.png);
    }
    const auto destroy = [&reading] {
        png_destroy_read_struct(&reading.png, &reading.info, nullptr);
    };
    if (reading.info == nullptr) {
        destroy();
        throw fail("libpng could not start reading");
    }
    if (!ReadInfo(reading)) {
        const std::string why = reading.message;
        destroy();
        throw fail(why);
    }
    PngHead head;
    head.width = static_cast<int>(png_get_image_width(reading.png, reading.info));
    head.height = static_cast<int>(png_get_image_height(reading.png, reading.info));
    png_text* text = nullptr;
    int count = 0;
    png_get_text(reading.png, reading.info, &text, &count);
    try {
        for (int i = 0; i < count; ++i) {
            const png_text& chunk = text[i];
            head.text.push_back(
                {chunk.key, chunk.text != nullptr ? std::string(chunk.text) : std::string()});
        }
    } catch (...) {
        destroy();
        throw;
    }
    destroy();
    return head;
}

} // namespace pngfile
