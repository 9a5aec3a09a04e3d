/*
 * Answers the 1-based position of the first field whose name matches ignoring case (strcasecmp),
 * or 0 when none does.
 */
#include "grid/core/TableAlias.h"

#include <strings.h>

int TableAlias::FieldPos(const std::string &name) const
{
    const auto &fields = Structure();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (strcasecmp(fields[i].name.c_str(), name.c_str()) == 0)
            return int(i) + 1;
    }
    return 0;
}
