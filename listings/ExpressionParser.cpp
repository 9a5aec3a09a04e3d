/*
 * Parses the lexer's tokens by recursive descent, with one function per precedence level; each
 * calls the next tighter level and folds repeated operators to the left. Every node with children
 * is built through make, which records the subtree's height and refuses trees deeper than
 * ExpressionLimits::maxDepth. Nesting separately bounds the parser's own recursion. Field and
 * column references are gathered into the ParsedExpression the parser fills by reference, and
 * Field nodes index that field list. Errors are thrown as ExpressionError, with a 1-based position
 * where fail is used.
 */
#include "listings/ExpressionParser.h"

#include "common/AnsiLiteral.h"
#include "listings/ExpressionError.h"
#include "listings/ExpressionFunctions.h"

#include <algorithm>

namespace {

using NodePtr = std::unique_ptr<ExpressionNode>;

class Parser
{
public:
    // peek indexes without a bound check, so m_pos must not pass the last token. take clamps its
    // read but still advances m_pos, and the default case of parsePrimary steps back.
    Parser(std::vector<Token> tokens, ParsedExpression &out) : m_tokens(std::move(tokens)), m_out(out) {}

    NodePtr parseWhole()
    {
        NodePtr root = parseOr();
        // For example, "1 2" parses 1, then finds a Number instead of End and reports the leftover
        // text.
        if (peek().kind != TokenKind::End)
            fail("Sobra texto en la expresión"_ansi);
        return root;
    }

private:
    std::vector<Token> m_tokens;
    ParsedExpression &m_out;
    size_t m_pos = 0;
    int m_nesting = 0;

    const Token &peek() const { return m_tokens[m_pos]; }
    const Token &take() { return m_tokens[std::min(m_pos++, m_tokens.size() - 1)]; }
    bool accept(TokenKind kind)
    {
        if (peek().kind != kind)
            return false;
        ++m_pos;
        return true;
    }
    [[noreturn]] void fail(const std::string &what) const
    {
        // Token positions count from 0; the message counts from 1.
        throw ExpressionError(what + " (posición "_ansi + std::to_string(peek().position + 1) + ")");
    }
    void expect(TokenKind kind, const char *what)
    {
        if (!accept(kind))
            fail(what);
    }

    // Guards the parser's own recursion (brackets, unary operators, arguments).
    struct Nesting
    {
        // Needed besides the height check in make, because brackets add recursion but no node. For
        // example, "((((1))))" stays height 1 yet nests five calls deep.
        explicit Nesting(Parser &p) : parser(p)
        {
            if (++parser.m_nesting > ExpressionLimits::maxDepth)
                parser.fail("Expresión demasiado anidada"_ansi);
        }
        ~Nesting() { --parser.m_nesting; }
        Parser &parser;
    };

    NodePtr make(ExpressionNode::Kind kind, std::vector<NodePtr> children, TokenKind op = TokenKind::End)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->kind = kind;
        node->op = op;
        node->children = std::move(children);
        // A node's height is one more than its tallest child. In a+b*c, the leaves are 1, b*c is 2
        // and the root is 3. A long left-folded chain such as 1+1+1+… also grows one per operator,
        // so it is refused even though the parser loops instead of recursing.
        for (const auto &child : node->children)
            node->height = std::max(node->height, child->height + 1);
        if (node->height > ExpressionLimits::maxDepth)
            fail("Expresión demasiado anidada"_ansi);
        return node;
    }

    NodePtr binary(ExpressionNode::Kind kind, NodePtr left, NodePtr right, TokenKind op = TokenKind::End)
    {
        std::vector<NodePtr> children;
        children.push_back(std::move(left));
        children.push_back(std::move(right));
        return make(kind, std::move(children), op);
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        // Folds to the left: a .OR. b .OR. c becomes Or(Or(a,b),c).
        while (accept(TokenKind::Or))
            left = binary(ExpressionNode::Kind::Or, std::move(left), parseAnd());
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (accept(TokenKind::And))
            left = binary(ExpressionNode::Kind::And, std::move(left), parseNot());
        return left;
    }

    NodePtr parseNot()
    {
        if (accept(TokenKind::Not)) {
            Nesting guard(*this);
            std::vector<NodePtr> children;
            // Recursing here lets .NOT. .NOT. x parse. Because the operand is a comparison, .NOT.
            // a = b means .NOT. (a = b).
            children.push_back(parseNot());
            return make(ExpressionNode::Kind::Not, std::move(children));
        }
        return parseComparison();
    }

    static bool isComparison(TokenKind kind)
    {
        return kind == TokenKind::Equal || kind == TokenKind::ExactEqual || kind == TokenKind::NotEqual ||
               kind == TokenKind::Less || kind == TokenKind::LessEqual || kind == TokenKind::Greater ||
               kind == TokenKind::GreaterEqual;
    }

    NodePtr parseComparison()
    {
        NodePtr left = parseAdditive();
        // Comparisons chain to the left as well: a < b < c is (a < b) < c.
        while (isComparison(peek().kind)) {
            const TokenKind op = take().kind;
            left = binary(ExpressionNode::Kind::Binary, std::move(left), parseAdditive(), op);
        }
        return left;
    }

    NodePtr parseAdditive()
    {
        NodePtr left = parseMultiplicative();
        while (peek().kind == TokenKind::Plus || peek().kind == TokenKind::Minus) {
            const TokenKind op = take().kind;
            left = binary(ExpressionNode::Kind::Binary, std::move(left), parseMultiplicative(), op);
        }
        return left;
    }

    NodePtr parseMultiplicative()
    {
        NodePtr left = parseUnary();
        while (peek().kind == TokenKind::Star || peek().kind == TokenKind::Slash) {
            const TokenKind op = take().kind;
            left = binary(ExpressionNode::Kind::Binary, std::move(left), parseUnary(), op);
        }
        return left;
    }

    NodePtr parseUnary()
    {
        // Binds tighter than * and /, so -a*b is (-a)*b; "--1" nests two Negate nodes.
        if (accept(TokenKind::Minus)) {
            Nesting guard(*this);
            std::vector<NodePtr> children;
            children.push_back(parseUnary());
            return make(ExpressionNode::Kind::Negate, std::move(children));
        }
        return parsePrimary();
    }

    NodePtr literal(Value value)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->value = std::move(value);
        return node;
    }

    NodePtr parsePrimary()
    {
        const Token &token = take();
        switch (token.kind) {
        // A node built by literal keeps the default Kind::Literal and height 1.
        case TokenKind::Number: return literal(token.number);
        case TokenKind::Text: return literal(token.text);
        case TokenKind::Logical:
        case TokenKind::Stamp: return literal(token.value);
        case TokenKind::FieldRef: {
            auto node = std::make_unique<ExpressionNode>();
            node->kind = ExpressionNode::Kind::Field;
            // Each distinct name is stored once, in order of first use. For example, ":a + :b +
            // :a" gives fieldNames [a, b] and node numbers 0, 1, 0. The index is taken before
            // push_back, so a new name gets the old size.
            auto &names = m_out.fieldNames;
            const auto found = std::find(names.begin(), names.end(), token.text);
            node->number = int(found - names.begin());
            if (found == names.end())
                names.push_back(token.text);
            m_out.hasReferences = true;
            return node;
        }
        case TokenKind::ColumnRef: {
            auto node = std::make_unique<ExpressionNode>();
            node->kind = ExpressionNode::Kind::Column;
            // Unlike a field reference, the node keeps k itself, not an index into columns. The
            // list only records each k once.
            node->number = int(token.number);
            if (std::find(m_out.columns.begin(), m_out.columns.end(), node->number) == m_out.columns.end())
                m_out.columns.push_back(node->number);
            m_out.hasReferences = true;
            return node;
        }
        case TokenKind::LParen: {
            // Brackets yield their inner node unchanged; they cost only a Nesting level.
            Nesting guard(*this);
            NodePtr inner = parseOr();
            expect(TokenKind::RParen, "Falta un paréntesis de cierre"_ansi);
            return inner;
        }
        case TokenKind::Name: return call(token);
        // Steps back so the error position names the offending token, not the one after it.
        default: --m_pos; fail("Falta un valor");
        }
    }

    NodePtr call(const Token &name)
    {
        // A name that is not followed by "(" is an error.
        if (peek().kind != TokenKind::LParen)
            throw ExpressionError("Nombre desconocido: " + name.text);
        // IIF has no entry in the function table: it takes exactly three arguments and leaves
        // function null.
        const bool iif = name.text == "IIF";
        const ExpressionFunction *function = iif ? nullptr : findExpressionFunction(name.text);
        if (!iif && !function)
            throw ExpressionError("Función desconocida: "_ansi + name.text);
        Nesting guard(*this);
        // Consumes the "(" checked above.
        take();
        std::vector<NodePtr> arguments;
        // "F()" gives an empty argument list, which is then checked against the function's
        // minimum.
        if (!accept(TokenKind::RParen)) {
            do
                arguments.push_back(parseOr());
            while (accept(TokenKind::Comma));
            expect(TokenKind::RParen, "Falta un paréntesis de cierre"_ansi);
        }
        const int count = int(arguments.size());
        if (iif ? count != 3 : (count < function->minArguments || count > function->maxArguments))
            throw ExpressionError("Número de argumentos incorrecto en "_ansi + name.text);
        NodePtr node = make(iif ? ExpressionNode::Kind::Iif : ExpressionNode::Kind::Call, std::move(arguments));
        node->function = function;
        return node;
    }
};

}  // namespace

ParsedExpression parseExpression(std::string_view text, bool listingReferences)
{
    ParsedExpression out;
    std::vector<Token> tokens = lexExpression(text, listingReferences);
    // Only the End token means an empty text: the result has no root and no references.
    if (tokens.size() == 1)
        return out;
    // True only for exactly one reference token followed by End.
    out.singleReference =
        tokens.size() == 2 && (tokens[0].kind == TokenKind::FieldRef || tokens[0].kind == TokenKind::ColumnRef);
    out.root = Parser(std::move(tokens), out).parseWhole();
    return out;
}
