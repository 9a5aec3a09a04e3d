/*
 * Gives the default name lookups over Fields(): names are compared in upper case, and the result
 * is a 1-based position, or 0 when nothing matches. noValue supplies the one shared empty Value.
 */
#include "listings/ListingDataset.h"

#include "common/TextProcs.h"

const Value &ListingDataset::noValue()
{
    // A function-local static, so references handed out by FieldRef stay valid for the whole run.
    static const Value none;
    return none;
}

int ListingDataset::FieldPos(const std::string &name) const
{
    const std::string wanted = UPPER(name);
    const auto &fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (UPPER(fields[i].cName) == wanted)
            return int(i + 1);
    return 0;
}

int ListingDataset::FieldPos(const std::string &table, const std::string &name) const
{
    const std::string wantedTable = UPPER(table), wantedName = UPPER(name);
    const auto &fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (UPPER(fields[i].cTable) == wantedTable && UPPER(fields[i].cName) == wantedName)
            return int(i + 1);
    return 0;
}
