/*
 * Turns the stored line columns into table columns, skipping catalogue ones and giving a default
 * only where hasDefault is set.
 */
#include "data/CaptureLineColumns.h"

std::vector<ColumnDef> lineTableColumns()
{
    std::vector<ColumnDef> columns;
    for (const LineColumnDef &def : lineColumnDefs) {
        if (def.catalogue)
            continue;
        columns.push_back(def.hasDefault ? column(def.name, def.type, def.length, def.decimals, Value(def.defaultText))
                                         : column(def.name, def.type, def.length, def.decimals));
    }
    return columns;
}
