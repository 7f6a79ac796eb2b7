#include "toolkit/form_reader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace toolkit {

namespace {

constexpr std::size_t kMaxTextSize = std::size_t{1} << 20;
constexpr int kMaxDepth = 16;
// Names quoted in messages are cut here so that a huge token cannot swamp the message.
constexpr std::size_t kMaxQuoted = 40;

[[noreturn]] void Fail(std::string_view resource, int line, std::string_view problem)
{
    throw FormError(resource, line, problem);
}

std::string Quote(std::string_view name)
{
    if (name.size() > kMaxQuoted) {
        return "'" + std::string(name.substr(0, kMaxQuoted)) + "...'";
    }
    return "'" + std::string(name) + "'";
}

std::string Hex(unsigned char byte)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {'0', 'x', kDigits[byte >> 4U], kDigits[byte & 0xFU]};
}

bool IsPrintable(unsigned char byte)
{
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

// The bytes a well-formed UTF-8 sequence may continue with after its lead byte.
struct Utf8Lead {
    std::size_t length = 0; // 0: not a lead byte
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Ranges that exclude overlong forms, surrogates and code points above U+10FFFF.
Utf8Lead ClassifyLead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

// Length of the well-formed multi-byte UTF-8 sequence that `s` starts with, or 0.
std::size_t Utf8SequenceLength(std::string_view s)
{
    const Utf8Lead lead = ClassifyLead(static_cast<unsigned char>(s.front()));
    if (lead.length == 0 || s.size() < lead.length) {
        return 0;
    }
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        const unsigned char low = i == 1 ? lead.low : 0x80;
        const unsigned char high = i == 1 ? lead.high : 0xBF;
        if (byte < low || byte > high) {
            return 0;
        }
    }
    return lead.length;
}

int LineAt(std::string_view text, std::size_t pos)
{
    int line = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

void CheckLimits(std::string_view text, std::string_view resource)
{
    if (text.size() > kMaxTextSize) {
        Fail(resource, 1, "description larger than 1 MiB");
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        Fail(resource, LineAt(text, nul), "NUL byte in description");
    }
}

enum class TokenKind { Identifier, Integer, String, Colon, Equals, OpenBrace, CloseBrace, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int line = 1;
    std::string_view raw;     // the token as written, for names and integers
    std::int32_t integer = 0; // for Integer
    std::string text;         // for String, unescaped
};

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Identifier:
    case TokenKind::Integer:
        return Quote(token.raw);
    case TokenKind::String:
        return "string";
    case TokenKind::Colon:
        return "':'";
    case TokenKind::Equals:
        return "'='";
    case TokenKind::OpenBrace:
        return "'{'";
    case TokenKind::CloseBrace:
        return "'}'";
    case TokenKind::End:
        break;
    }
    return "end of description";
}

class Lexer {
public:
    Lexer(std::string_view text, std::string_view resource) : text_(text), resource_(resource)
    {
        // Some editors put a byte order mark at the start of UTF-8 files.
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }

    [[nodiscard]] Token Next()
    {
        SkipSpaceAndComments();
        if (AtEnd()) {
            // Reported at the last token, not at trailing blank lines, so the line is one the
            // reader can see.
            return {TokenKind::End, lastLine_, {}, 0, {}};
        }
        Token token = Lex();
        lastLine_ = token.line;
        return token;
    }

private:
    [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
    [[nodiscard]] char Current() const { return text_[pos_]; }
    [[nodiscard]] bool AtNewline() const
    {
        return Current() == '\n' || text_.substr(pos_).starts_with("\r\n");
    }

    void SkipSpaceAndComments()
    {
        while (!AtEnd()) {
            const char c = Current();
            if (c == '#') {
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

    [[nodiscard]] Token Lex()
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

    [[nodiscard]] Token LexPunctuation()
    {
        const auto c = static_cast<unsigned char>(Current());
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
            Fail(resource_, line_,
                 IsPrintable(c) ? "unexpected character '" + std::string(1, Current()) + "'"
                                : "unexpected byte " + Hex(c));
        }
        return {kind, line_, text_.substr(pos_++, 1), 0, {}};
    }

    [[nodiscard]] std::string_view TakeWhile(bool (*accept)(char))
    {
        const std::size_t start = pos_;
        while (!AtEnd() && accept(Current())) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    [[nodiscard]] Token LexIdentifier()
    {
        return {TokenKind::Identifier, line_, TakeWhile(IsIdentifierChar), 0, {}};
    }

    [[nodiscard]] Token LexInteger()
    {
        const std::size_t start = pos_;
        const bool negative = Current() == '-';
        pos_ += negative ? 1 : 0;
        const std::string_view digits = TakeWhile(IsDigit);
        if (digits.empty()) {
            Fail(resource_, line_, "expected digits after '-'");
        }
        const std::string_view raw = text_.substr(start, pos_ - start);
        if (!AtEnd() && IsIdentifierChar(Current())) {
            pos_ = start;
            Fail(resource_, line_, "invalid integer " + Quote(TakeWhile(IsIntegerLike)));
        }
        return {TokenKind::Integer, line_, raw, ToInt32(digits, negative), {}};
    }

    static bool IsIntegerLike(char c) { return IsIdentifierChar(c) || c == '-'; }

    [[nodiscard]] std::int32_t ToInt32(std::string_view digits, bool negative) const
    {
        // One past INT32_MAX, the magnitude of INT32_MIN.
        constexpr std::int64_t kLimit = std::int64_t{1} << 31;
        std::int64_t magnitude = 0;
        for (const char digit : digits) {
            magnitude = magnitude * 10 + (digit - '0');
            if (magnitude > kLimit) {
                break;
            }
        }
        if (magnitude > (negative ? kLimit : kLimit - 1)) {
            Fail(resource_, line_, "integer out of range");
        }
        return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    }

    [[nodiscard]] Token LexString()
    {
        Token token{TokenKind::String, line_, {}, 0, {}};
        ++pos_;
        while (true) {
            if (AtEnd() || AtNewline()) {
                Fail(resource_, line_, "unterminated string");
            }
            const auto c = static_cast<unsigned char>(Current());
            if (c == '"') {
                ++pos_;
                return token;
            }
            if (c == '\\') {
                token.text += LexEscape();
            } else if (c < 0x20) {
                Fail(resource_, line_, "control character " + Hex(c) + " in string");
            } else if (c >= 0x80) {
                token.text += LexMultiByte();
            } else {
                token.text += Current();
                ++pos_;
            }
        }
    }

    [[nodiscard]] char LexEscape()
    {
        ++pos_;
        if (AtEnd() || AtNewline()) {
            Fail(resource_, line_, "unterminated string");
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
        Fail(resource_, line_,
             IsPrintable(static_cast<unsigned char>(c))
                 ? "invalid escape '\\" + std::string(1, c) + "' in string"
                 : std::string("invalid escape in string"));
    }

    [[nodiscard]] std::string_view LexMultiByte()
    {
        const std::size_t length = Utf8SequenceLength(text_.substr(pos_));
        if (length == 0) {
            Fail(resource_, line_, "invalid UTF-8 in string");
        }
        pos_ += length;
        return text_.substr(pos_ - length, length);
    }

    std::string_view text_;
    std::string_view resource_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int lastLine_ = 1;
};

class Parser {
public:
    Parser(std::string_view text, std::string_view resource)
        : lexer_(text, resource), resource_(resource), token_(lexer_.Next())
    {}

    [[nodiscard]] FormNode ReadDocument()
    {
        if (token_.kind == TokenKind::End) {
            Fail(token_.line, "empty description, expected a component");
        }
        if (token_.kind != TokenKind::Identifier) {
            Fail(token_.line, "unexpected " + Describe(token_) + ", expected a component name");
        }
        FormNode root = ReadObject(1);
        if (token_.kind != TokenKind::End) {
            Fail(token_.line, "unexpected text after the root component");
        }
        return root;
    }

private:
    [[noreturn]] void Fail(int line, std::string_view problem) const
    {
        toolkit::Fail(resource_, line, problem);
    }

    // What was expected, prefixed when the text ran out before it.
    [[noreturn]] void FailExpected(const std::string& expected) const
    {
        const bool atEnd = token_.kind == TokenKind::End;
        Fail(token_.line,
             (atEnd ? "unexpected end of description, expected " : "expected ") + expected);
    }

    void Advance()
    {
        if (ahead_) {
            token_ = std::move(*ahead_);
            ahead_.reset();
        } else {
            token_ = lexer_.Next();
        }
    }

    [[nodiscard]] Token Take()
    {
        Token taken = std::move(token_);
        Advance();
        return taken;
    }

    // Lexed only on demand so that errors come in the order of the text.
    [[nodiscard]] const Token& PeekAhead()
    {
        if (!ahead_) {
            ahead_ = lexer_.Next();
        }
        return *ahead_;
    }

    void Expect(TokenKind kind, const std::string& expected)
    {
        if (token_.kind != kind) {
            FailExpected(expected);
        }
        Advance();
    }

    // At the component name.
    [[nodiscard]] FormNode ReadObject(int depth)
    {
        const Token name = Take();
        if (depth > kMaxDepth) {
            Fail(name.line, "components nested deeper than " + std::to_string(kMaxDepth));
        }
        Expect(TokenKind::Colon, "':' after component name " + Quote(name.raw));
        if (token_.kind != TokenKind::Identifier) {
            FailExpected("a class name after component name " + Quote(name.raw));
        }
        const Token className = Take();
        Expect(TokenKind::OpenBrace, "'{' after class name " + Quote(className.raw));
        FormNode node{std::string(name.raw), std::string(className.raw), name.line, {}, {}};
        ReadBody(node, depth);
        return node;
    }

    // After the '{', through the matching '}'.
    void ReadBody(FormNode& node, int depth)
    {
        // Views into the text, which outlives the parse.
        std::set<std::string_view> propertyNames;
        while (token_.kind != TokenKind::CloseBrace) {
            if (token_.kind == TokenKind::End) {
                FailExpected("'}'");
            }
            if (token_.kind != TokenKind::Identifier) {
                Fail(token_.line, "unexpected " + Describe(token_));
            }
            ReadMember(node, propertyNames, depth);
        }
        Advance();
    }

    void ReadMember(FormNode& node, std::set<std::string_view>& propertyNames, int depth)
    {
        const TokenKind next = PeekAhead().kind;
        if (next == TokenKind::Colon) {
            node.children.push_back(ReadObject(depth + 1));
            return;
        }
        const Token name = Take();
        if (next != TokenKind::Equals) {
            FailMisplacedName(name);
        }
        Advance();
        if (!propertyNames.insert(name.raw).second) {
            Fail(name.line, "duplicate property " + Quote(name.raw));
        }
        node.properties.push_back({std::string(name.raw), ReadValue(name), name.line});
    }

    // A name in a body followed by neither ':' nor '='; guess which of the two was meant.
    [[noreturn]] void FailMisplacedName(const Token& name)
    {
        const bool looksLikeComponent =
            token_.kind == TokenKind::OpenBrace ||
            (token_.kind == TokenKind::Identifier && PeekAhead().kind == TokenKind::OpenBrace);
        if (looksLikeComponent) {
            FailExpected("':' after component name " + Quote(name.raw));
        }
        FailExpected("'=' after property name " + Quote(name.raw));
    }

    [[nodiscard]] FormValue ReadValue(const Token& name)
    {
        FormValue value;
        switch (token_.kind) {
        case TokenKind::Integer:
            value = {FormValue::Kind::Integer, token_.integer, {}};
            break;
        case TokenKind::String:
            value = {FormValue::Kind::String, 0, std::move(token_.text)};
            break;
        case TokenKind::Identifier:
            value = {FormValue::Kind::Identifier, 0, std::string(token_.raw)};
            break;
        default:
            FailExpected("a value for property " + Quote(name.raw));
        }
        Advance();
        return value;
    }

    Lexer lexer_;
    std::string_view resource_;
    Token token_;
    std::optional<Token> ahead_;
};

} // namespace

FormError::FormError(std::string_view resource, int line, std::string_view problem)
    : std::runtime_error("Form resource " + std::string(resource) + ", line " +
                         std::to_string(line) + ": " + std::string(problem)),
      line_(line)
{}

int FormError::Line() const
{
    return line_;
}

FormNode ReadFormDescription(std::string_view text, std::string_view resource)
{
    CheckLimits(text, resource);
    return Parser(text, resource).ReadDocument();
}

std::string_view DescribeKind(FormValue::Kind kind)
{
    switch (kind) {
    case FormValue::Kind::Integer:
        return "an integer";
    case FormValue::Kind::String:
        return "a string";
    case FormValue::Kind::Identifier:
        break;
    }
    return "an identifier";
}

} // namespace toolkit
