/*
 * Splits the owner's comma-separated key field list and reads the current row's value of each key
 * field, in order. Deleting a line is handed to the dataset's FastDelete.
 */
#include "forms/TBaseFrmOwner.h"

#include "common/TextProcs.h"
#include "data/SQLDataset.h"

std::vector<std::string> splitKeyFields(const std::string &fields)
{
    std::vector<std::string> names;
    size_t start = 0;
    // Testing start <= size reads a trailing empty segment once and then drops it: "a," gives just
    // "a", and an empty list gives no names.
    while (start <= fields.size()) {
        size_t comma = fields.find(',', start);
        if (comma == std::string::npos)
            comma = fields.size();
        const std::string name = ALLTRIM(fields.substr(start, comma - start));
        if (!name.empty())
            names.push_back(name);
        start = comma + 1;
    }
    return names;
}

List TBaseFrmOwner::KeyValues(TSQLQuery &table)
{
    List keys;
    for (const std::string &field : splitKeyFields(cField))
        keys.push_back(table.FieldGet(field));
    return keys;
}

bool TBaseFrmOwner::DeleteLine(TSQLQuery &lineTable, bool)
{
    return lineTable.FastDelete();
}
