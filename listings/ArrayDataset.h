#pragma once
// A listing dataset over rows held in memory, with its fields described by the caller.
#include "listings/ListingDataset.h"

class ArrayDataset : public ListingDataset
{
public:
    ArrayDataset(std::vector<ListingField> fields, Rows rows);

    bool Open() override;
    void Close() override;
    bool Eof() const override { return m_pos >= m_rows.size(); }
    size_t RecCount() const override { return m_rows.size(); }
    size_t RecNo() const override { return m_pos + 1; }
    void Skip() override;
    const Value &FieldRef(int position) const override;
    const std::vector<ListingField> &Fields() const override { return m_fields; }

    bool IsOpen() const { return m_open; }

private:
    std::vector<ListingField> m_fields;
    Rows m_rows;
    size_t m_pos = 0;
    bool m_open = false;
};
