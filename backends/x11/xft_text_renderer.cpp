// SPDX-License-Identifier: MIT
// Antialiased captions for the drawn controls: Xft finds the font through fontconfig, FreeType
// renders each glyph's coverage, which is blended into the surface.
#include "xft_text_renderer.h"

#include "toolkit/exceptions.h"
#include "toolkit/surface.h"
#include "toolkit/utf8.h"

#include <X11/Xft/Xft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace toolkit {

namespace {

constexpr const char* kFontFamily = "sans-serif";
constexpr double kFontPoints = 9;
constexpr const char* kFontShownName = "sans-serif-9";
constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[pos], moving pos past it. A malformed sequence gives U+FFFD and skips
// one byte, so the rest of the text still shows.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const Utf8Sequence sequence = DecodeUtf8(text.substr(pos));
    if (sequence.length == 0) {
        ++pos;
        return kReplacement;
    }
    pos += sequence.length;
    return sequence.code;
}

[[nodiscard]] int RoundPixels(FT_Pos pos26Dot6)
{
    return static_cast<int>((pos26Dot6 + 32) / 64);
}

[[nodiscard]] unsigned Coverage(const FT_Bitmap& bitmap, const unsigned char* row, unsigned column)
{
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const unsigned bits = row[column / 8];
        return (bits >> (7U - column % 8U) & 1U) != 0 ? 255U : 0U;
    }
    const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1U : 255U;
    return row[column] * 255U / levels;
}

void BlendGlyph(Surface& surface, const Rect& clip, const FT_GlyphSlotRec& glyph, int left,
                int baseline, Pixel color)
{
    const FT_Bitmap& bitmap = glyph.bitmap;
    const bool known =
        bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!known || bitmap.rows == 0) {
        return;
    }
    // A negative pitch means the rows are stored bottom-up; start from the top one.
    const std::ptrdiff_t pitch = bitmap.pitch;
    const unsigned char* first = bitmap.buffer;
    if (pitch < 0) {
        first -= pitch * (bitmap.rows - 1);
    }
    const int top = baseline - glyph.bitmap_top;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const unsigned char* row = first + pitch * r;
        const int y = top + static_cast<int>(r);
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int x = left + glyph.bitmap_left + static_cast<int>(c);
            if (clip.Contains(x, y)) {
                surface.Blend(x, y, color, Coverage(bitmap, row, c));
            }
        }
    }
}

// Loads each glyph of the text with these flags and hands it to visit with its pen position;
// returns the total advance. Measuring and drawing share it, so they always agree.
template <class Visit>
int WalkGlyphs(Display* display, XftFont* font, std::string_view text, FT_Int32 flags, Visit visit)
{
    FT_Face face = XftLockFace(font);
    if (face == nullptr) {
        return 0;
    }
    FT_Pos pen = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const FT_UInt index = XftCharIndex(display, font, NextCodePoint(text, pos));
        if (FT_Load_Glyph(face, index, flags) == 0) {
            visit(*face->glyph, RoundPixels(pen));
            pen += face->glyph->advance.x;
        }
    }
    XftUnlockFace(font);
    return RoundPixels(pen);
}

// Fontconfig and FreeType read files, and only write their own complaint, if any: a process out
// of descriptors finds no configuration and no font files, which says nothing of the fonts.
bool OutOfDescriptors()
{
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe == -1) {
        return errno == EMFILE || errno == ENFILE;
    }
    close(probe);
    return false;
}

[[noreturn]] void ThrowNoFont(const std::string& problem)
{
    const std::string font = std::string("the font \"") + kFontShownName + "\"";
    if (OutOfDescriptors()) {
        throw Exception("cannot open " + font + ": too many open files");
    }
    throw Exception("cannot open " + font + ": " + problem);
}

// The controls are laid out in pixels, so their text is sized in pixels too: 9 points at 96 dpi,
// 12 px, whatever Xft.dpi, Xft.scale or the screen's size in millimetres say; at 192 dpi the
// caption would not fit the button. Built field by field: in a font name, the '-' of
// "sans-serif" would end the family.
XftFont* OpenFont(Display* display, int screen)
{
    FcPattern* wanted = FcPatternCreate();
    if (wanted == nullptr) {
        return nullptr;
    }
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
    FcPatternAddDouble(wanted, FC_SIZE, kFontPoints);
    FcPatternAddDouble(wanted, FC_DPI, 96);
    FcPatternAddDouble(wanted, FC_SCALE, 1);
    FcPatternAddBool(wanted, FC_ANTIALIAS, FcTrue);
    FcResult result = FcResultNoMatch;
    FcPattern* match = XftFontMatch(display, screen, wanted, &result);
    FcPatternDestroy(wanted);
    if (match == nullptr) {
        return nullptr;
    }
    // The font takes the pattern over, unless there is none.
    XftFont* font = XftFontOpenPattern(display, match);
    if (font == nullptr) {
        FcPatternDestroy(match);
    }
    return font;
}

} // namespace

XftTextRenderer::XftTextRenderer(Display* display, int screen)
    : display_(display), font_(OpenFont(display, screen))
{
    if (font_ == nullptr) {
        ThrowNoFont("no font matches it; is fontconfig configured, and is a font installed?");
    }
    if (XftLockFace(font_) == nullptr) {
        XftFontClose(display_, font_);
        ThrowNoFont("its file cannot be read as an outline font");
    }
    XftUnlockFace(font_);
}

XftTextRenderer::~XftTextRenderer()
{
    XftFontClose(display_, font_);
}

int XftTextRenderer::Ascent() const
{
    return font_->ascent;
}

int XftTextRenderer::Descent() const
{
    return font_->descent;
}

int XftTextRenderer::MeasureWidth(std::string_view text) const
{
    return WalkGlyphs(display_, font_, text, FT_LOAD_DEFAULT, [](const FT_GlyphSlotRec&, int) {});
}

void XftTextRenderer::Draw(Surface& surface, const Rect& clip, int x, int baseline,
                           std::string_view text, Pixel color) const
{
    const Rect visible = clip.Intersect(surface.Bounds());
    if (visible.IsEmpty()) {
        return;
    }
    WalkGlyphs(display_, font_, text, FT_LOAD_RENDER, [&](const FT_GlyphSlotRec& glyph, int pen) {
        BlendGlyph(surface, visible, glyph, x + pen, baseline, color);
    });
}

} // namespace toolkit
