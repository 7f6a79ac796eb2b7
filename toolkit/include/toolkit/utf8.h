// SPDX-License-Identifier: MIT
// Decoding UTF-8, strictly: one decoder for whoever reads the toolkit's text, so that every part
// agrees on which bytes are text.
#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

struct Utf8Sequence {
    char32_t code = 0;
    std::size_t length = 0; // in bytes; 0 when the sequence is malformed
};

// The code point that a non-empty text starts with. Overlong forms, surrogates, code points above
// U+10FFFF, stray continuation bytes and sequences cut short are malformed.
[[nodiscard]] Utf8Sequence DecodeUtf8(std::string_view text);

} // namespace toolkit
