/*
 * A dataset over rows held in a vector, walked by the single cursor m_pos that Open resets to the
 * first row, Skip advances up to one past the last, and FieldRef reads from.
 */
#include "listings/ArrayDataset.h"

ArrayDataset::ArrayDataset(std::vector<ListingField> fields, Rows rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
    // A field without a full name gets "table.name", or just its name when it has no table.
    for (ListingField &field : m_fields)
        if (field.cFullName.empty())
            field.cFullName = field.cTable.empty() ? field.cName : field.cTable + "." + field.cName;
}

bool ArrayDataset::Open()
{
    m_pos = 0;
    m_open = true;
    return true;
}

void ArrayDataset::Close()
{
    m_open = false;
}

void ArrayDataset::Skip()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

const Value &ArrayDataset::FieldRef(int position) const
{
    // Positions are 1-based; a cursor past the last row or a position outside the row gives
    // noValue().
    if (m_pos >= m_rows.size() || position < 1 || size_t(position) > m_rows[m_pos].size())
        return noValue();
    return m_rows[m_pos][size_t(position - 1)];
}
