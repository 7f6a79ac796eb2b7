// SPDX-License-Identifier: MIT
#include "form_parser.h"

#include "form_lexer.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace toolkit::form_text {

namespace {

// Turns the tokens of a description into a tree of FormNode by recursive descent. The Parser keeps
// the current token in token_ and lexes one more into ahead_ only where a name alone does not tell
// what follows. ReadDocument reads the root; ReadObject, ReadBody and ReadMember call one another
// for what is nested, each leaving token_ on the first token after its part. A mistake throws
// FormError, so a partial tree is never returned.
constexpr int kMaxDepth = 16;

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
    // End shares the return after the switch.
    case TokenKind::End:
        break;
    }
    return "end of description";
}

class Parser {
public:
    // The first token is lexed here, so constructing a Parser can already throw FormError.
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
        form_text::Fail(resource_, line, problem);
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
        // A token already peeked comes before anything the lexer has left. The reset matters: a
        // moved-from optional still holds a value, and the same token would be delivered again.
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
        // The reference holds only until the next Advance, which empties ahead_.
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
        // The root has depth 1, so 16 levels pass and a component at depth 17 is refused at its
        // name. This also bounds the recursion here and in the loader's walk of the tree.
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
            // The check below would stop at the end of the text too, but without saying that a '}'
            // is missing.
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
        // Only the kind is copied, because Take below empties ahead_ while next is still needed.
        const TokenKind next = PeekAhead().kind;
        if (next == TokenKind::Colon) {
            // The name is left untaken, since ReadObject starts at it.
            node.children.push_back(ReadObject(depth + 1));
            return;
        }
        const Token name = Take();
        if (next != TokenKind::Equals) {
            FailMisplacedName(name);
        }
        Advance();
        // The set belongs to one body, so a child may repeat a property name of its parent.
        // Component names are not checked here; the loader does that.
        if (!propertyNames.insert(name.raw).second) {
            Fail(name.line, "duplicate property " + Quote(name.raw));
        }
        node.properties.push_back({std::string(name.raw), ReadValue(name), name.line});
    }

    // A name in a body followed by neither ':' nor '='; guess which of the two was meant.
    [[noreturn]] void FailMisplacedName(const Token& name)
    {
        // After the name, "Ok {" and "Ok TButton {" both lead to an open brace, so the ':' is
        // reported missing. "Width 80" or "Left Top = 5" does not, so the '=' is.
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
            // Moving the text out is fine because Advance replaces token_ below.
            value = {FormValue::Kind::String, 0, std::move(token_.text)};
            break;
        case TokenKind::Identifier:
            // Copied out of the view, so the finished tree does not depend on the description's
            // text.
            value = {FormValue::Kind::Identifier, 0, std::string(token_.raw)};
            break;
        default:
            FailExpected("a value for property " + Quote(name.raw));
        }
        Advance();
        return value;
    }

    // Must stay declared before token_: members are initialized in this order, and token_ is
    // initialized by calling lexer_.
    Lexer lexer_;
    std::string_view resource_;
    Token token_;
    // Empty unless PeekAhead has lexed the token that follows token_.
    std::optional<Token> ahead_;
};

} // namespace

FormNode Parse(std::string_view text, std::string_view resource)
{
    return Parser(text, resource).ReadDocument();
}

} // namespace toolkit::form_text
