/*
 * Splits an expression text into tokens in one left-to-right pass. run skips blanks, records each
 * token's start offset and passes the current character to one scanner, which fills the token and
 * moves m_pos past it. At the end of the text it adds a default token at the text's length and
 * returns. Field references (":name") and column references ("#n") are read only when
 * listingReferences is set. Each error raises ExpressionError with a 1-based position.
 */
#include "listings/ExpressionLexer.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "listings/ExpressionError.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isReferenceChar(char c)
{
    // The dot is allowed, so a reference such as table.field is one token.
    return isLetter(c) || isDigit(c) || c == '.';
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void fail(const std::string &what, size_t position)
{
    // Offsets are 0-based inside; the message shows them 1-based.
    throw ExpressionError(what + " (posición "_ansi + std::to_string(position + 1) + ")");
}

class Lexer
{
public:
    Lexer(std::string_view text, bool listingReferences) : m_text(text), m_references(listingReferences) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        while (true) {
            skipBlanks();
            Token token;
            token.position = m_pos;
            // The last token, left with its default kind, sits at the text's length.
            if (m_pos >= m_text.size()) {
                tokens.push_back(token);
                return tokens;
            }
            next(token);
            tokens.push_back(std::move(token));
        }
    }

private:
    std::string_view m_text;
    bool m_references;
    size_t m_pos = 0;

    // Past the end this answers '\0', so one- and two-character lookahead never reads beyond the
    // view.
    char at(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r' ||
                                         m_text[m_pos] == '\n'))
            ++m_pos;
    }

    void next(Token &token)
    {
        const char c = m_text[m_pos];
        // A dot starts a number only when a digit follows it, as in ".5"; otherwise it starts a
        // dotted word.
        if (isDigit(c) || (c == '.' && isDigit(at(m_pos + 1))))
            return number(token);
        if (c == '\'' || c == '"')
            return quoted(token);
        // These are tested before names, so an E or T directly followed by a double quote does not
        // start a name.
        if ((c == 'e' || c == 'E') && at(m_pos + 1) == '"')
            return escaped(token);
        if ((c == 't' || c == 'T') && at(m_pos + 1) == '"')
            return stamp(token);
        if (isLetter(c))
            return name(token);
        if (c == '.')
            return dotted(token);
        if (m_references && c == ':')
            return fieldReference(token);
        if (m_references && c == '#')
            return columnReference(token);
        symbol(token);
    }

    void number(Token &token)
    {
        const size_t start = m_pos;
        while (isDigit(at(m_pos)))
            ++m_pos;
        // The dot joins the number only when a digit follows, so "1.AND." gives the number 1 and
        // then .AND.; there is no exponent form.
        if (at(m_pos) == '.' && isDigit(at(m_pos + 1))) {
            ++m_pos;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
        token.kind = TokenKind::Number;
        token.number = std::strtod(std::string(m_text.substr(start, m_pos - start)).c_str(), nullptr);
        // Enough digits overflow strtod to infinity, and such a literal is refused.
        if (!std::isfinite(token.number))
            fail("Número demasiado grande"_ansi, start);
    }

    void quoted(Token &token)
    {
        const char quote = m_text[m_pos];
        // Plain quotes have no escapes and end at the next quote of the same kind, so 'say "hi"'
        // holds the double quotes.
        const size_t end = m_text.find(quote, m_pos + 1);
        if (end == std::string_view::npos)
            fail("Texto sin cerrar", m_pos);
        token.kind = TokenKind::Text;
        token.text = std::string(m_text.substr(m_pos + 1, end - m_pos - 1));
        m_pos = end + 1;
    }

    void escaped(Token &token)
    {
        const size_t start = m_pos;
        // The E and the opening quote are skipped.
        m_pos += 2;
        std::string out;
        while (true) {
            if (m_pos >= m_text.size())
                fail("Texto sin cerrar", start);
            const char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (c != '\\') {
                out += c;
                continue;
            }
            // Only \\, \" and \x followed by two hex digits are accepted; any other escape fails
            // at the backslash, two places before m_pos.
            const char e = at(m_pos++);
            if (e == '\\' || e == '"')
                out += e;
            else if (e == 'x' && std::isxdigit(static_cast<unsigned char>(at(m_pos))) &&
                     std::isxdigit(static_cast<unsigned char>(at(m_pos + 1)))) {
                out += char(std::stoi(std::string(m_text.substr(m_pos, 2)), nullptr, 16));
                m_pos += 2;
            } else
                fail("Secuencia de escape no válida"_ansi, m_pos - 2);
        }
        token.kind = TokenKind::Text;
        token.text = std::move(out);
    }

    void stamp(Token &token)
    {
        const size_t start = m_pos;
        // Only the T is skipped, so quoted starts on the opening quote.
        ++m_pos;
        Token text;
        quoted(text);
        const std::string &s = text.text;
        auto digits = [&](size_t from, size_t count) {
            int n = 0;
            for (size_t i = from; i < from + count; ++i) {
                if (i >= s.size() || !isDigit(s[i]))
                    fail("Fecha y hora no válida"_ansi, start);
                n = n * 10 + (s[i] - '0');
            }
            return n;
        };
        // Two forms are accepted: "YYYY-MM-DD" (10 characters) or "YYYY-MM-DD HH:MM:SS" (19),
        // hours 0-23.
        if ((s.size() != 10 && s.size() != 19) || s[4] != '-' || s[7] != '-')
            fail("Fecha y hora no válida"_ansi, start);
        const Date date = makeDate(digits(0, 4), digits(5, 2), digits(8, 2));
        // makeDate's empty answer is refused as an invalid calendar date.
        if (date.isEmpty())
            fail("Fecha y hora no válida"_ansi, start);
        int hour = 0, minute = 0, second = 0;
        if (s.size() == 19) {
            if (s[10] != ' ' || s[13] != ':' || s[16] != ':')
                fail("Fecha y hora no válida"_ansi, start);
            hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
            if (hour > 23 || minute > 59 || second > 59)
                fail("Fecha y hora no válida"_ansi, start);
        }
        token.kind = TokenKind::Stamp;
        token.value = makeTimestamp(date, hour, minute, second);
    }

    void name(Token &token)
    {
        const size_t start = m_pos;
        while (isLetter(at(m_pos)) || isDigit(at(m_pos)))
            ++m_pos;
        token.kind = TokenKind::Name;
        // Names are upper-cased, so "alltrim" finds the table's "ALLTRIM".
        token.text = upperAscii(m_text.substr(start, m_pos - start));
    }

    void dotted(Token &token)
    {
        static const struct
        {
            std::string_view word;
            TokenKind kind;
            int logical;
        } words[] = {{".AND.", TokenKind::And, -1}, {".OR.", TokenKind::Or, -1}, {".NOT.", TokenKind::Not, -1},
                     {".T.", TokenKind::Logical, 1}, {".F.", TokenKind::Logical, 0}};
        for (const auto &w : words) {
            // Words match ignoring case, so ".t." is true; near the end the substring is shorter
            // than the word and cannot match.
            if (upperAscii(m_text.substr(m_pos, w.word.size())) == w.word) {
                token.kind = w.kind;
                if (w.logical >= 0)
                    token.value = w.logical == 1;
                m_pos += w.word.size();
                return;
            }
        }
        fail("Operador desconocido", m_pos);
    }

    void fieldReference(Token &token)
    {
        // A colon directly after a letter or digit, as in "a:b", is refused.
        if (m_pos > 0 && (isLetter(m_text[m_pos - 1]) || isDigit(m_text[m_pos - 1])))
            fail("Envío de mensajes no admitido"_ansi, m_pos);
        const size_t start = ++m_pos;
        while (isReferenceChar(at(m_pos)))
            ++m_pos;
        // An empty name, or one directly followed by "(", is refused.
        if (m_pos == start || at(m_pos) == '(')
            fail("Referencia a campo no válida"_ansi, start - 1);
        token.kind = TokenKind::FieldRef;
        token.text = std::string(m_text.substr(start, m_pos - start));
    }

    void columnReference(Token &token)
    {
        const size_t start = ++m_pos;
        int column = 0;
        while (isDigit(at(m_pos))) {
            // At most six digits are read, so 999999 is the largest column; "#" with no digits
            // gives column 0, the expression's own column.
            if (m_pos - start >= 6)
                fail("Número de columna demasiado grande"_ansi, start);
            column = column * 10 + (m_text[m_pos++] - '0');
        }
        token.kind = TokenKind::ColumnRef;
        token.number = column;
    }

    void symbol(Token &token)
    {
        const char c = m_text[m_pos];
        const char d = at(m_pos + 1);
        auto take = [&](TokenKind kind, size_t length) {
            token.kind = kind;
            m_pos += length;
        };
        switch (c) {
        case '+': return take(TokenKind::Plus, 1);
        case '-': return take(TokenKind::Minus, 1);
        case '*': return take(TokenKind::Star, 1);
        case '/': return take(TokenKind::Slash, 1);
        case '(': return take(TokenKind::LParen, 1);
        case ')': return take(TokenKind::RParen, 1);
        case ',': return take(TokenKind::Comma, 1);
        case '=': return d == '=' ? take(TokenKind::ExactEqual, 2) : take(TokenKind::Equal, 1);
        case '!':
            // A lone "!" is not an operator and falls through to the failure; "<>" is a second
            // spelling of "!=".
            if (d == '=')
                return take(TokenKind::NotEqual, 2);
            break;
        case '<':
            if (d == '>')
                return take(TokenKind::NotEqual, 2);
            return d == '=' ? take(TokenKind::LessEqual, 2) : take(TokenKind::Less, 1);
        case '>': return d == '=' ? take(TokenKind::GreaterEqual, 2) : take(TokenKind::Greater, 1);
        default: break;
        }
        fail("Carácter no admitido"_ansi, m_pos);
    }
};

}  // namespace

std::vector<Token> lexExpression(std::string_view text, bool listingReferences)
{
    // The length limit is checked before any scanning.
    if (text.size() > ExpressionLimits::maxLength)
        throw ExpressionError("Expresión demasiado larga"_ansi);
    return Lexer(text, listingReferences).run();
}
