#pragma once
#include "data/DataSource.h"

#include <string>

// The rows of a query as one text: fields joined by ",", rows by "|", NULL for nil.
inline std::string rowsText(TDataSource &source, const std::string &sql)
{
    std::string out;
    for (const Row &row : source.QueryArray(sql)) {
        if (!out.empty())
            out += "|";
        for (size_t i = 0; i < row.size(); ++i)
            out += (i ? "," : "") + (row[i].isNil() ? std::string("NULL") : row[i].toString());
    }
    return out;
}
