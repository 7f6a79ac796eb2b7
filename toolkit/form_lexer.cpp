// SPDX-License-Identifier: MIT
#include "form_lexer.h"

#include "toolkit/form_reader.h"
#include "toolkit/utf8.h"

#include <algorithm>

namespace toolkit::form_text {

namespace {

// Names quoted in messages are cut here so that a huge token cannot swamp the message.
constexpr std::size_t kMaxQuoted = 40;

std::string Hex(unsigned char byte)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    // The high four bits come first, so 0x1F gives "0x1F". The unsigned type keeps both indexes
    // within 0 to 15.
    return {'0', 'x', kDigits[byte >> 4U], kDigits[byte & 0xFU]};
}

bool IsPrintable(unsigned char byte)
{
    // ASCII alone counts; other bytes are given in hex or left out, so that messages stay
    // readable.
    return byte >= 0x20 && byte < 0x7F;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

bool IsIntegerLike(char c)
{
    return IsIdentifierChar(c) || c == '-';
}

} // namespace

void Fail(std::string_view resource, int line, std::string_view problem)
{
    // Throws, so it does not return. The callers rely on this and have no code for going on after
    // a failure.
    throw FormError(resource, line, problem);
}

std::string Quote(std::string_view name)
{
    // Counted in bytes: a name of 41 is shown as its first 40 and "...", one of 40 in full.
    if (name.size() > kMaxQuoted) {
        return "'" + std::string(name.substr(0, kMaxQuoted)) + "...'";
    }
    return "'" + std::string(name) + "'";
}

Lexer::Lexer(std::string_view text, std::string_view resource) : text_(text), resource_(resource)
{
    // Some editors put a byte order mark at the start of UTF-8 files.
    if (text_.starts_with("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
}

Token Lexer::Next()
{
    SkipSpaceAndComments();
    if (AtEnd()) {
        // Reported at the last token, not at trailing blank lines, so the line is one the reader
        // can see.
        return {TokenKind::End, lastLine_, {}, 0, {}};
    }
    // A token carries the line it starts on, and none spans lines. After the last one, each
    // further call returns End again.
    Token token = Lex();
    lastLine_ = token.line;
    return token;
}

bool Lexer::AtNewline() const
{
    // A "\r" without "\n" is no line end here, so inside a string it is refused as a control
    // character. Current is read first, so callers must rule out AtEnd beforehand.
    return Current() == '\n' || text_.substr(pos_).starts_with("\r\n");
}

void Lexer::Fail(std::string_view problem) const
{
    form_text::Fail(resource_, line_, problem);
}

void Lexer::SkipSpaceAndComments()
{
    while (!AtEnd()) {
        const char c = Current();
        if (c == '#') {
            // Stops at the newline without taking it, so that the next round counts the line. A
            // comment on the last line finds none, and min turns npos into the end of the text.
            pos_ = std::min(text_.find('\n', pos_), text_.size());
        } else if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
        } else {
            return;
        }
    }
}

Token Lexer::Lex()
{
    const char c = Current();
    if (IsIdentifierStart(c)) {
        return LexIdentifier();
    }
    if (IsDigit(c) || c == '-') {
        return LexInteger();
    }
    if (c == '"') {
        return LexString();
    }
    return LexPunctuation();
}

Token Lexer::LexPunctuation()
{
    const auto c = static_cast<unsigned char>(Current());
    // A placeholder that never gets out, since the default case throws.
    TokenKind kind = TokenKind::End;
    switch (c) {
    case ':':
        kind = TokenKind::Colon;
        break;
    case '=':
        kind = TokenKind::Equals;
        break;
    case '{':
        kind = TokenKind::OpenBrace;
        break;
    case '}':
        kind = TokenKind::CloseBrace;
        break;
    default:
        Fail(IsPrintable(c) ? "unexpected character '" + std::string(1, Current()) + "'"
                            : "unexpected byte " + Hex(c));
    }
    // The increment comes after the use, so substr starts at the character itself and pos_ ends up
    // behind it.
    return {kind, line_, text_.substr(pos_++, 1), 0, {}};
}

std::string_view Lexer::TakeWhile(bool (*accept)(char))
{
    const std::size_t start = pos_;
    while (!AtEnd() && accept(Current())) {
        ++pos_;
    }
    // A view into the text, empty if the first character is refused; pos_ stays at the character
    // that ended the run.
    return text_.substr(start, pos_ - start);
}

Token Lexer::LexIdentifier()
{
    return {TokenKind::Identifier, line_, TakeWhile(IsIdentifierChar), 0, {}};
}

Token Lexer::LexInteger()
{
    const std::size_t start = pos_;
    const bool negative = Current() == '-';
    pos_ += negative ? 1 : 0;
    const std::string_view digits = TakeWhile(IsDigit);
    if (digits.empty()) {
        Fail("expected digits after '-'");
    }
    const std::string_view raw = text_.substr(start, pos_ - start);
    // Digits must not run into a name. For "12ab" the scan goes back to the start, so the message
    // quotes the whole of "12ab" and not just the rest.
    if (!AtEnd() && IsIdentifierChar(Current())) {
        pos_ = start;
        Fail("invalid integer " + Quote(TakeWhile(IsIntegerLike)));
    }
    return {TokenKind::Integer, line_, raw, ToInt32(digits, negative), {}};
}

std::int32_t Lexer::ToInt32(std::string_view digits, bool negative) const
{
    // One past INT32_MAX, the magnitude of INT32_MIN.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (const char digit : digits) {
        magnitude = magnitude * 10 + (digit - '0');
        // Stopping here keeps the sum from overflowing however many digits follow: before each
        // step the magnitude is at most 2^31, and ten times that plus 9 fits easily in 64 bits.
        if (magnitude > kLimit) {
            break;
        }
    }
    // The magnitude 2147483648 passes with a minus sign and fails without one. It is negated in 64
    // bits, where that cannot overflow.
    if (magnitude > (negative ? kLimit : kLimit - 1)) {
        Fail("integer out of range");
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Token Lexer::LexString()
{
    Token token{TokenKind::String, line_, {}, 0, {}};
    ++pos_;
    while (true) {
        // Checked before each character, since Current needs one to read and a string must close
        // on its own line.
        if (AtEnd() || AtNewline()) {
            Fail("unterminated string");
        }
        const auto c = static_cast<unsigned char>(Current());
        if (c == '"') {
            ++pos_;
            return token;
        }
        if (c == '\\') {
            token.text += LexEscape();
        } else if (c < 0x20) {
            // A raw tab is refused as well; in a string it has to be written as \t.
            Fail("control character " + Hex(c) + " in string");
        } else if (c >= 0x80) {
            token.text += LexMultiByte();
        } else {
            token.text += Current();
            ++pos_;
        }
    }
}

char Lexer::LexEscape()
{
    // Steps over the backslash. The end is checked again because the text or the line may stop
    // right after it.
    ++pos_;
    if (AtEnd() || AtNewline()) {
        Fail("unterminated string");
    }
    const char c = text_[pos_++];
    switch (c) {
    case '"':
    case '\\':
        return c;
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        break;
    }
    Fail(IsPrintable(static_cast<unsigned char>(c))
             ? "invalid escape '\\" + std::string(1, c) + "' in string"
             : std::string("invalid escape in string"));
}

// Strings keep their text as UTF-8; only well-formed sequences are let in.
std::string_view Lexer::LexMultiByte()
{
    const std::size_t length = DecodeUtf8(text_.substr(pos_)).length;
    // A length of zero means no valid sequence starts here; going on with it would leave pos_ in
    // place and LexString looping forever.
    if (length == 0) {
        Fail("invalid UTF-8 in string");
    }
    pos_ += length;
    return text_.substr(pos_ - length, length);
}

} // namespace toolkit::form_text
