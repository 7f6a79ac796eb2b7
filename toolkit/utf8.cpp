// SPDX-License-Identifier: MIT
#include "toolkit/utf8.h"

namespace toolkit {

namespace {

// What a lead byte announces: the sequence's length, the lead's payload bits, and the range of
// the byte after it. The ranges exclude overlong forms, surrogates and code points above
// U+10FFFF; every later byte is a plain continuation, 0x80 to 0xBF.
struct Utf8Lead {
    std::size_t length = 0; // 0: not a lead byte
    char32_t bits = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Utf8Lead ClassifyLead(unsigned char lead)
{
    if (lead < 0x80) {
        return {1, lead};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, lead & 0x1FU};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, lead & 0x0FU, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, lead & 0x07U, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

} // namespace

Utf8Sequence DecodeUtf8(std::string_view text)
{
    const Utf8Lead lead = ClassifyLead(static_cast<unsigned char>(text.front()));
    if (lead.length == 0 || text.size() < lead.length) {
        return {};
    }
    char32_t code = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char low = i == 1 ? lead.low : 0x80;
        const unsigned char high = i == 1 ? lead.high : 0xBF;
        if (byte < low || byte > high) {
            return {};
        }
        code = code << 6U | (byte & 0x3FU);
    }
    return {code, lead.length};
}

} // namespace toolkit
