// SPDX-License-Identifier: MIT
// The tokens of a stored form description, read one at a time; the first layer of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit::form_text {

// Throws the FormError of this resource and line.
[[noreturn]] void Fail(std::string_view resource, int line, std::string_view problem);
// A name for a message, quoted and cut short when it is long.
[[nodiscard]] std::string Quote(std::string_view name);

enum class TokenKind { Identifier, Integer, String, Colon, Equals, OpenBrace, CloseBrace, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int line = 1;
    std::string_view raw;     // the token as written, for names and integers
    std::int32_t integer = 0; // for Integer
    std::string text;         // for String, unescaped
};

class Lexer {
public:
    // The text outlives the lexer and its tokens, which view into it.
    Lexer(std::string_view text, std::string_view resource);

    // The next token; End, again and again, once the text is used up.
    [[nodiscard]] Token Next();

private:
    [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
    [[nodiscard]] char Current() const { return text_[pos_]; }
    [[nodiscard]] bool AtNewline() const;
    [[noreturn]] void Fail(std::string_view problem) const;

    void SkipSpaceAndComments();
    [[nodiscard]] Token Lex();
    [[nodiscard]] Token LexPunctuation();
    [[nodiscard]] std::string_view TakeWhile(bool (*accept)(char));
    [[nodiscard]] Token LexIdentifier();
    [[nodiscard]] Token LexInteger();
    [[nodiscard]] std::int32_t ToInt32(std::string_view digits, bool negative) const;
    [[nodiscard]] Token LexString();
    [[nodiscard]] char LexEscape();
    [[nodiscard]] std::string_view LexMultiByte();

    std::string_view text_;
    std::string_view resource_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int lastLine_ = 1;
};

} // namespace toolkit::form_text
