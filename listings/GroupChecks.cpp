/*
 * Splits a group heading into the lines a run checks, and checks a group expression or heading
 * line through the listing's own validation.
 */
#include "listings/GroupChecks.h"

#include "common/TextProcs.h"
#include "listings/QZListado.h"

namespace {
constexpr size_t longestHeadingLine = 2048;
}

std::vector<std::string> groupHeadingLines(const std::string &contenido)
{
    std::vector<std::string> lines;
    // Each line loses a trailing CR and is cut into 2048-character pieces, each right-trimmed. A
    // 5000-character line gives 2048, 2048 and 904 characters, and an empty line still gives one
    // empty line.
    for (const Value &line : MEMOTOARRAY(contenido)) {
        std::string text = line.text();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        do {
            lines.push_back(RTRIM(text.substr(0, longestHeadingLine)));
            text.erase(0, std::min(text.size(), longestHeadingLine));
        } while (!text.empty());
    }
    return lines;
}

bool validGroupExpression(const QZListado &listing, const std::string &expression, CompiledExpression &compiled)
{
    std::string type;
    // The type the validation reports is not used here.
    return listing.ValidarExpresion(expression, compiled, type, nullptr, 0);
}
