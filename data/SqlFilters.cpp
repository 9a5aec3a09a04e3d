/*
 * Builds SQL WHERE conditions from search-form values. The private helpers read typed text as
 * numbers, logicals or dates and turn values into literals, with texts and dates quoted through
 * the data source's StrSql and DToSql. STRTOSQL exposes that reading. The FILTRO functions combine
 * the literals into ranges, lists, period-ordered number ranges and the operator syntax of
 * FILTROSQLEXPR. Each STRTOSQL and FILTRO function has an overload that uses the open company's
 * source and throws when none is open.
 */
#include "data/SqlFilters.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/DocumentNumbering.h"
#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/Empresas.h"

#include <cmath>
#include <cstdlib>

namespace W = FilterWords;

namespace {

// Every ODB overload goes through here, so with no company open they throw instead of building a
// condition.
const TDataSource &companySource()
{
    if (!ODB)
        throw ErrorObject("DATA", 0, "No hay ninguna empresa abierta", "FILTROSQL");
    return *ODB;
}

std::string quoted(const TDataSource &source, std::string_view text)
{
    std::string literal(1, '\'');
    literal.append(source.StrSql(std::string(text))).append(1, '\'');
    return literal;
}

// "1.234,5", "1,234.5", "-12,5": the last of '.' and ',' is the decimal separator when
// both occur; a lone ',' is one too, and so is a lone '.'.
std::optional<double> readNumber(std::string_view typed)
{
    std::string text = ALLTRIM(typed);
    // Examples: 1.234,5 gives 1234.5, 1,234.5 gives 1234.5, a lone point as in 1.234 gives 1.234,
    // and 1.234.567 gives none because of the second decimal separator.
    const size_t comma = text.rfind(','), point = text.rfind('.');
    char decimal = 0, thousands = 0;
    if (comma != std::string::npos && point != std::string::npos) {
        decimal = comma > point ? ',' : '.';
        thousands = comma > point ? '.' : ',';
    } else if (comma != std::string::npos) {
        decimal = ',';
    } else if (point != std::string::npos) {
        decimal = '.';
    }
    std::string plain;
    bool seenDecimal = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Thousands separators are dropped wherever they stand, and their grouping is not checked.
        if (c == thousands && thousands)
            continue;
        if (c == decimal) {
            if (seenDecimal)
                return std::nullopt;
            seenDecimal = true;
            plain += '.';
        } else if ((c == '-' || c == '+') && i == 0) {
            plain += c;
        } else if (c >= '0' && c <= '9') {
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    // An empty text, or a sign or separator on its own, reads as no number.
    if (plain.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    return std::strtod(plain.c_str(), nullptr);
}

std::optional<bool> readLogical(std::string_view typed)
{
    // The text is trimmed and upper-cased, so si, " yes " and .t. all read. Words outside both
    // lists give none.
    const std::string text = UPPER(ALLTRIM(typed));
    for (const char *yes : {"1", "S", "SI", "SÍ"_ansi, "T", ".T.", "TRUE", "Y", "YES"})
        if (text == yes)
            return true;
    for (const char *no : {"0", "N", "NO", "F", ".F.", "FALSE"})
        if (text == no)
            return false;
    return std::nullopt;
}

Date readDate(std::string_view text)
{
    // The readings are tried in this order, and the first that gives a date wins.
    for (Date date : {CTOD(text), STOD(text), sqlToDate(text)})
        if (!date.isEmpty())
            return date;
    return {};
}

std::string numberLiteral(double number)
{
    return numberToText(number);
}

std::string valueLiteral(const Value &value, const TDataSource &source)
{
    if (value.isNumber())
        return numberLiteral(value.number());
    // An empty date becomes NULL rather than a quoted empty value.
    if (value.isDate() || value.isTimestamp())
        return value.isDate() && value.date().isEmpty() ? std::string(W::nullLiteral)
                                                         : quoted(source, source.DToSql(value));
    if (value.isLogical())
        return std::string(value.logical() ? W::trueLiteral : W::falseLiteral);
    return quoted(source, value.text());
}

// The typed text as a pattern that matches it literally, wildcards escaped.
std::string likeText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // For example, 50%_off becomes 50\%\_off, and a backslash is doubled, so LIKE sees no
        // wildcard coming from the user.
        if (c == '%' || c == '_' || c == W::likeEscape)
            out += W::likeEscape;
        out += c;
    }
    return out;
}

std::string likeTest(const std::string &field, const std::string &pattern, const TDataSource &source)
{
    // The escape character is declared with each test so that the wildcards escaped by likeText
    // match literally.
    return field + " LIKE " + quoted(source, pattern) + " ESCAPE " + quoted(source, std::string(1, W::likeEscape));
}

std::string emptyTest(const std::string &field)
{
    return "(" + field + " IS NULL OR " + field + "='')";
}

}  // namespace

std::optional<std::string> STRTOSQL(char type, std::string_view text, const TDataSource &source)
{
    switch (type) {
    case 'C':
        return quoted(source, text);
    case 'N':
        if (const auto number = readNumber(text))
            return numberLiteral(*number);
        return std::nullopt;
    case 'L':
        if (const auto logical = readLogical(text))
            return std::string(*logical ? W::trueLiteral : W::falseLiteral);
        return std::nullopt;
    case 'D': {
        const Date date = readDate(text);
        // A text that reads as no date is still quoted as typed rather than refused, unlike N and
        // L.
        return date.isEmpty() ? quoted(source, text) : quoted(source, source.DToSql(Value(date)));
    }
    default:
        return std::string(W::nullLiteral);
    }
}

std::optional<std::string> STRTOSQL(char type, std::string_view text)
{
    return STRTOSQL(type, text, companySource());
}

std::string FILTROSQL(const std::string &field, const Value &from, const Value &to, const TDataSource &source)
{
    const std::string upper = valueLiteral(to, source);
    // An empty from gives (f IS NULL OR f<=upper), so rows without a value also pass.
    if (from.isEmpty())
        return "(" + field + " IS NULL OR " + field + "<=" + upper + ")";
    if (from == to)
        return field + "=" + upper;
    return "(" + field + ">=" + valueLiteral(from, source) + " AND " + field + "<=" + upper + ")";
}

std::string FILTROSQL(const std::string &field, const Value &from, const Value &to)
{
    return FILTROSQL(field, from, to, companySource());
}

std::string FILTROSQLATRIB(const std::string &field, const List &values, const TDataSource &source)
{
    if (values.empty())
        return {};
    std::string condition = "(";
    // For example, values 1 and 2 on field t give (t=1 OR t=2).
    for (size_t i = 0; i < values.size(); ++i)
        condition += (i ? " OR " : "") + field + "=" + valueLiteral(values[i], source);
    return condition + ")";
}

std::string FILTROSQLATRIB(const std::string &field, const List &values)
{
    return FILTROSQLATRIB(field, values, companySource());
}

std::string FILTROSQLPERIODO(const std::string &numberField, const std::string &periodField, const std::string &from,
                             const std::string &to, std::string_view numberTemplate, const TDataSource &source)
{
    // Period padded to four characters, then the number: one text that orders documents
    // across periods.
    const std::string key = "substr('0000'||" + periodField + ",-4)||" + numberField;
    // Each bound becomes its period (PERDOC with the template, made four characters by CEROS)
    // followed by the number, the same shape as the key.
    const auto bound = [&](const std::string &number) {
        const std::string period = CEROS(Value(PERDOC(number, numberTemplate)), 4);
        return quoted(source, period + number);
    };
    // A blank from gives only the upper bound, with no IS NULL alternative.
    if (ALLTRIM(from).empty())
        return key + "<=" + bound(to);
    if (from == to)
        return key + "=" + bound(from);
    return "(" + key + ">=" + bound(from) + " AND " + key + "<=" + bound(to) + ")";
}

std::string FILTROSQLPERIODO(const std::string &numberField, const std::string &periodField, const std::string &from,
                             const std::string &to, std::string_view numberTemplate)
{
    return FILTROSQLPERIODO(numberField, periodField, from, to, numberTemplate, companySource());
}

std::string FILTROSQLEXPR(const std::string &field, const Value &value, char type, const TDataSource &source)
{
    // Non-text values need no parsing: an empty date means a missing value, and anything else
    // gives an equality.
    if (!value.isText()) {
        if (value.isDate() && value.date().isEmpty())
            return field + " IS NULL";
        return field + "=" + valueLiteral(value, source);
    }
    std::string text = value.text();
    if (text == W::emptyMarker)
        return emptyTest(field);
    // A lone = asks for the empty text, not for every text that begins with nothing.
    if (text.size() == 1 && text[0] == W::equality)
        return field + "=''";
    bool negated = false;
    // The ! is stripped before any other reading and wraps the final condition, so !>=5 gives NOT
    // (f>=5).
    if (!text.empty() && text[0] == W::negation) {
        negated = true;
        text.erase(0, 1);
    }
    const auto literal = [&](std::string_view part) { return STRTOSQL(type, part, source); };
    std::string condition;
    bool built = false;
    // Two-character operators are tried first so that >=5 is not read as > followed by =5. If the
    // rest does not read as the type, there is no condition at all.
    for (const char *op : {">=", "<=", ">", "<"}) {
        if (text.rfind(op, 0) == 0) {
            const auto rest = literal(std::string_view(text).substr(std::string_view(op).size()));
            if (!rest)
                return {};
            condition = field + op + *rest;
            built = true;
            break;
        }
    }
    // This takes =x but not ==x. For texts it gives a LIKE test on x%, and for other types an
    // equality.
    if (!built && text.size() > 1 && text[0] == W::equality && text[1] != W::equality) {
        const std::string rest = text.substr(1);
        if (type == 'C') {
            condition = likeTest(field, likeText(rest) + "%", source);
        } else {
            const auto literalRest = literal(rest);
            if (!literalRest)
                return {};
            condition = field + "=" + *literalRest;
        }
        built = true;
    }
    // For type N, 10..20 gives (f BETWEEN 10 AND 20). A blank or unreadable upper part leaves the
    // text to the plain test below, which reads the whole text.
    if (const size_t range = text.find(W::rangeSeparator); !built && range != std::string::npos) {
        const std::string after = text.substr(range + W::rangeSeparator.size());
        const auto upper = ALLTRIM(after).empty() ? std::nullopt : literal(after);
        if (upper) {
            const auto lower = literal(text.substr(0, range));
            if (!lower)
                return {};
            condition = "(" + field + " BETWEEN " + *lower + " AND " + *upper + ")";
            built = true;
        }
    }
    if (!built) {
        if (type == 'C') {
            // The plain test matches texts containing x; other types get an equality with the
            // whole text.
            condition = likeTest(field, std::string(1, '%').append(likeText(text)).append(1, '%'), source);
        } else {
            const auto literalText = literal(text);
            if (!literalText)
                return {};
            condition = field + "=" + *literalText;
        }
    }
    return negated ? "NOT (" + condition + ")" : condition;
}

std::string FILTROSQLEXPR(const std::string &field, const Value &value, char type)
{
    return FILTROSQLEXPR(field, value, type, companySource());
}

std::string TEXTOLEGEND(std::string_view label, const Value &defaultValue, const Value &from, const Value &to)
{
    // For example, label Cliente, from A and to Z give "Desde Cliente: A  Hasta Cliente: Z".
    if (from.isEmpty() && to == defaultValue)
        return {};
    // Texts are trimmed; other values use their own text form.
    const auto shown = [](const Value &value) { return value.isText() ? ALLTRIM(value.text()) : value.toString(); };
    const std::string name(label);
    return std::string(W::legendFrom) + name + std::string(W::legendColon) + shown(from) + std::string(W::legendTo) +
           name + std::string(W::legendColon) + shown(to);
}
