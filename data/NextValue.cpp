/*
 * Works out the next key for a numbering template. It asks the database for the highest stored
 * value that has the template's shape, then adds one to that value's digit run. nextValueIn builds
 * the SQL condition and does the arithmetic; NEXTVALUE runs it on the open company's data source.
 * isDuplicateKeyError tells key-conflict messages apart from other errors.
 */
#include "data/NextValue.h"

#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/Empresas.h"

#include <cmath>

std::string nextValueIn(TDataSource &db, const std::string &table, const std::string &field,
                        const std::string &numberTemplate, const std::string &filter)
{
    // Only the first run of '?' is numbered; any later '?' stays in the suffix as literal text.
    const size_t first = numberTemplate.find('?');
    if (first == std::string::npos)
        return numberTemplate;
    size_t last = first;
    while (last + 1 < numberTemplate.size() && numberTemplate[last + 1] == '?')
        ++last;
    const std::string prefix = numberTemplate.substr(0, first);
    const std::string suffix = numberTemplate.substr(last + 1);

    std::string condition;
    Params params;
    if (!filter.empty())
        condition = "(" + filter + ") AND ";
    for (size_t at = first; at <= last; ++at)
        condition += "InStr('0123456789',Substr(" + field + "," + std::to_string(at + 1) + ",1))>0 AND ";
    if (!prefix.empty()) {
        condition += "Substr(" + field + ",1," + std::to_string(prefix.size()) + ")=? AND ";
        params.push_back(prefix);
    }
    if (!suffix.empty()) {
        condition += "Substr(" + field + "," + std::to_string(last + 2) + ")=? AND ";
        params.push_back(suffix);
    }
    // Keys that are longer or shorter than the template are left out, so only one width of run is
    // compared.
    condition += "Length(" + field + ")=" + std::to_string(numberTemplate.size());

    // Because prefix, suffix and length are equal, ordering the text matches ordering the digit
    // run; with no rows the default "0" yields 0.
    const Value highest = db.QueryValue("SELECT max(" + field + ") FROM " + table + " WHERE " + condition, "0", params);
    const std::string stored = highest.isText() ? highest.text() : highest.toString();
    const size_t width = last - first + 1;
    const double number = stored.size() > first ? std::atof(stored.substr(first, width).c_str()) : 0;
    const std::string next = CEROS(Value(number + 1), int(width));
    // When number+1 needs more digits than the run has, as 9999+1 does for four places, the
    // template comes back unchanged.
    if (std::to_string((long long)(number + 1)).size() > width)
        return numberTemplate;
    return prefix + next + suffix;
}

std::string NEXTVALUE(const std::string &table, const std::string &field, const std::string &numberTemplate,
                      const std::string &filter)
{
    if (numberTemplate.find('?') == std::string::npos)
        return numberTemplate;
    if (!ODB)
        throw ErrorObject("DATA", 0, "No hay ninguna empresa abierta.", "NEXTVALUE");
    return nextValueIn(*ODB, table, field, numberTemplate, filter);
}

bool isDuplicateKeyError(const std::string &description)
{
    const std::string lower = LOWER(description);
    // Matches are made on the lowered text, so "UNIQUE constraint failed" and "Duplicate entry"
    // both match.
    for (const char *mark : {" not unique", "unique constraint ", "duplicate entry "})
        if (lower.find(mark) != std::string::npos)
            return true;
    return false;
}
