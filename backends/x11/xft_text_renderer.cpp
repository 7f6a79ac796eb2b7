// SPDX-License-Identifier: MIT
// Antialiased captions for the drawn controls: Xft finds the font through fontconfig, FreeType
// renders each glyph's coverage, which is blended on the control's canvas.
#include "xft_text_renderer.h"

#include "toolkit/canvas.h"
#include "toolkit/exceptions.h"
#include "toolkit/utf8.h"

#include <X11/Xft/Xft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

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

const XftTextRenderer::Glyph& XftTextRenderer::GlyphOf(char32_t code) const
{
    const auto known = glyphs_.find(code);
    if (known != glyphs_.end()) {
        return known->second;
    }
    Glyph glyph;
    FT_Face face = XftLockFace(font_);
    if (face != nullptr) {
        const FT_UInt index = XftCharIndex(display_, font_, code);
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlotRec& slot = *face->glyph;
            const FT_Bitmap& bitmap = slot.bitmap;
            glyph.loaded = true;
            glyph.advance = slot.advance.x;
            glyph.left = slot.bitmap_left;
            glyph.top = slot.bitmap_top;
            // Only grey and bilevel coverage is known; any other glyph advances the pen unseen.
            if ((bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ||
                 bitmap.pixel_mode == FT_PIXEL_MODE_MONO) &&
                bitmap.rows > 0) {
                glyph.width = bitmap.width;
                glyph.rows = bitmap.rows;
                glyph.coverage.reserve(std::size_t{bitmap.width} * bitmap.rows);
                // A negative pitch means the rows are stored bottom-up; start from the top one.
                const std::ptrdiff_t pitch = bitmap.pitch;
                const unsigned char* first = bitmap.buffer;
                if (pitch < 0) {
                    first -= pitch * (bitmap.rows - 1);
                }
                for (unsigned r = 0; r < bitmap.rows; ++r) {
                    const unsigned char* row = first + pitch * r;
                    for (unsigned c = 0; c < bitmap.width; ++c) {
                        glyph.coverage.push_back(
                            static_cast<std::uint8_t>(Coverage(bitmap, row, c)));
                    }
                }
            }
        }
        XftUnlockFace(font_);
    }
    return glyphs_.emplace(code, std::move(glyph)).first->second;
}

int XftTextRenderer::MeasureWidth(std::string_view text) const
{
    long pen = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        pen += GlyphOf(NextCodePoint(text, pos)).advance;
    }
    return RoundPixels(pen);
}

void XftTextRenderer::Draw(TCanvas& canvas, const Rect& clip, int x, int baseline,
                           std::string_view text, TColor color) const
{
    const Rect visible = clip.Intersect(canvas.ClipRect());
    if (visible.IsEmpty()) {
        return;
    }
    long pen = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Glyph& glyph = GlyphOf(NextCodePoint(text, pos));
        const int left = x + RoundPixels(pen) + glyph.left;
        const int top = baseline - glyph.top;
        for (unsigned r = 0; r < glyph.rows; ++r) {
            const int y = top + static_cast<int>(r);
            for (unsigned c = 0; c < glyph.width; ++c) {
                const int column = left + static_cast<int>(c);
                if (visible.Contains(column, y)) {
                    canvas.Blend(column, y, color,
                                 glyph.coverage[std::size_t{r} * glyph.width + c]);
                }
            }
        }
        pen += glyph.advance;
    }
}

} // namespace toolkit
