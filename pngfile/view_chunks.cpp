// SPDX-License-Identifier: MIT
#include "pngfile/view_chunks.h"

#include "fractal/step_cap.h"
#include "pngfile/view_text.h"

#include <algorithm>
#include <charconv>

namespace pngfile {

namespace {

// Turns a saved view into text chunks and back. ViewChunks writes the scale, origin, step cap and
// client size as text; ViewOfChunks finds each chunk by keyword and hands its text to a reader. A
// reader throws ViewTextError for text it cannot take, and ViewOfChunks rethrows that as a
// SavedViewError that quotes the chunk. Whole numbers pass AllDigits before they are converted, so
// a sign or a space is refused early.
bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number in first .. last; nouns say what it counts.
int ReadWhole(std::string_view text, int first, int last, const std::string& noun)
{
    if (text.empty()) {
        throw ViewTextError("the " + noun + " is missing");
    }
    if (!AllDigits(text)) {
        throw ViewTextError("the " + noun + " is not a whole number");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value at 0 when the digits overflow an int, so the error code is asked as
    // well: a width of 99999999999 would otherwise be called less than 1.
    if (error == std::errc::result_out_of_range || value > last) {
        throw ViewTextError("the " + noun + " is more than " + std::to_string(last));
    }
    if (value < first) {
        throw ViewTextError("the " + noun + " is less than " + std::to_string(first));
    }
    return value;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

fractal::ViewNumber ReadScale(std::string_view text)
{
    const fractal::ViewNumber scale = ReadViewNumber(text);
    const fractal::ExtendedParts parts = fractal::PartsOf(scale);
    // The sign stops -1; the zero significand stops 0, also when written as 0e5.
    if (parts.negative || parts.significand == 0) {
        throw ViewTextError("a scale is more than 0 plane units a pixel");
    }
    return scale;
}

std::pair<fractal::ViewNumber, fractal::ViewNumber> ReadOrigin(std::string_view text)
{
    // Splits at the first comma. A second one stays in y, where it is no decimal: 1,2,3 gives y
    // the text 2,3.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        throw ViewTextError("expected X,Y, such as -1.76,-0.03");
    }
    // Puts the failing half in front of the message: ",5" gives "its x: it is empty".
    const auto part = [](std::string_view number, const char* which) {
        try {
            return ReadViewNumber(number);
        } catch (const ViewTextError& error) {
            throw ViewTextError(std::string("its ") + which + ": " + error.what());
        }
    };
    // Braces evaluate from left to right, so when both halves are bad the error names x.
    return {part(text.substr(0, comma), "x"), part(text.substr(comma + 1), "y")};
}

int ReadSteps(std::string_view text)
{
    return ReadWhole(text, fractal::kMinStepCap, fractal::kMaxStepCap, "count of steps");
}

int ReadSide(std::string_view text, std::string_view which)
{
    return ReadWhole(text, 1, kLargestClientSide, std::string(which));
}

std::vector<TextChunk> ViewChunks(const SavedView& saved)
{
    const fractal::View& view = saved.view;
    // ViewNumberText picks digits that read back to the same number, so scale and origin survive
    // the round trip. The comma and the x are the separators that ViewOfChunks splits at.
    return {
        {std::string(kScaleKeyword), ViewNumberText(view.scale)},
        {std::string(kOriginKeyword),
         ViewNumberText(view.originX) + "," + ViewNumberText(view.originY)},
        {std::string(kStepsKeyword), std::to_string(view.stepCap)},
        {std::string(kClientSizeKeyword),
         std::to_string(saved.clientWidth) + "x" + std::to_string(saved.clientHeight)},
    };
}

// Throws at the first chunk that is missing or bad, so the caller never gets a half-filled view.
// Chunks with other keywords are passed over.
SavedView ViewOfChunks(std::span<const TextChunk> chunks)
{
    // Each chunk's text through read, its errors naming the chunk.
    const auto read = [chunks](std::string_view keyword, auto reader) {
        const TextChunk* chunk = FindText(chunks, keyword);
        if (chunk == nullptr) {
            throw SavedViewError("it has no " + Quoted(keyword) + " text chunk");
        }
        try {
            return reader(chunk->text);
        } catch (const ViewTextError& error) {
            throw SavedViewError("its " + Quoted(keyword) + " text chunk " + Quoted(chunk->text) +
                                 " is no view's: " + error.what());
        }
    };
    SavedView saved;
    saved.view.scale = read(kScaleKeyword, ReadScale);
    const auto origin = read(kOriginKeyword, ReadOrigin);
    saved.view.originX = origin.first;
    saved.view.originY = origin.second;
    saved.view.stepCap = read(kStepsKeyword, ReadSteps);
    const auto size = read(kClientSizeKeyword, [](std::string_view text) {
        // 864x687 splits into 864 and 687; in 864x687x1 the height would be 687x1, which is not a
        // whole number.
        const std::size_t split = text.find('x');
        if (split == std::string_view::npos) {
            throw ViewTextError("expected WIDTHxHEIGHT, such as 864x687");
        }
        return std::pair{ReadSide(text.substr(0, split), "width"),
                         ReadSide(text.substr(split + 1), "height")};
    });
    saved.clientWidth = size.first;
    saved.clientHeight = size.second;
    return saved;
}

} // namespace pngfile
