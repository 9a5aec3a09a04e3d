/*
 * Rewrites a query into one that counts its rows. It skips quoted text and comments, and tracks
 * the depth of parentheses to find an ORDER BY at the top level. That ORDER BY is cut off unless a
 * top-level LIMIT comes after it. The rest is wrapped in a count. For example, "SELECT a FROM t
 * ORDER BY a;" becomes "SELECT count(*) FROM (SELECT a FROM t )".
 */
#include "listings/RowCountSql.h"

#include <cctype>
#include <string_view>

namespace {

bool isWordChar(char c)
{
    // Bytes from 0x80 up count as word characters, so names written in UTF-8 are not split.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the word at position i (case ignored, whole word) is the one given.
bool wordAt(std::string_view sql, size_t i, std::string_view word)
{
    // The word must not start in the middle of a longer word.
    if (i + word.size() > sql.size() || (i > 0 && isWordChar(sql[i - 1])))
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k])
            return false;
    // The word must also end at a word boundary, so "ORDERS" does not match "ORDER".
    return i + word.size() == sql.size() || !isWordChar(sql[i + word.size()]);
}

// Past a quoted name or literal, or a comment, starting at i; i itself when none starts there.
size_t skipQuotedOrComment(std::string_view sql, size_t i)
{
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        const size_t end = sql.find(close, i + 1);
        // An unclosed quote or comment runs to the end of the query.
        return end == std::string_view::npos ? sql.size() : end + 1;  // a doubled quote reads as two literals
    }
    if (sql.substr(i, 2) == "--") {
        const size_t end = sql.find('\n', i);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (sql.substr(i, 2) == "/*") {
        const size_t end = sql.find("*/", i + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return i;
}

}  // namespace

std::string rowCountSql(const std::string &query)
{
    std::string_view sql(query);
    // Removes the trailing semicolons and blanks, which would be invalid inside the parentheses.
    while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
        sql.remove_suffix(1);
    size_t orderBy = std::string_view::npos;
    int depth = 0;
    for (size_t i = 0; i < sql.size();) {
        // Parentheses and keywords inside quotes or comments are not counted.
        if (const size_t next = skipQuotedOrComment(sql, i); next != i) {
            i = next;
            continue;
        }
        const char c = sql[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0 && wordAt(sql, i, "ORDER")) {
            // The 5 is the length of "ORDER"; any blanks between it and "BY" are passed over.
            size_t by = i + 5;
            while (by < sql.size() && std::isspace(static_cast<unsigned char>(sql[by])))
                ++by;
            if (wordAt(sql, by, "BY"))
                orderBy = i;
        } else if (depth == 0 && orderBy != std::string_view::npos && wordAt(sql, i, "LIMIT"))
            orderBy = std::string_view::npos;
        ++i;
    }
    if (orderBy != std::string_view::npos)
        sql = sql.substr(0, orderBy);
    // The text before the ORDER BY keeps any trailing blank, which does not matter inside the
    // parentheses.
    return "SELECT count(*) FROM (" + std::string(sql) + ")";
}
