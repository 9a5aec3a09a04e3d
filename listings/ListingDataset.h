#pragma once
// What a listing needs of the rows it lists: a cursor over records, field values by
// number, field numbers by name, and a description of every field.
#include "common/Value.h"

#include <string>
#include <vector>

struct ListingField
{
    std::string cName;      // field name
    std::string cTable;     // table the field comes from, empty when unknown
    std::string cFullName;  // table + "." + name, or the name
    char cType = 'C';       // declared type letter: C N D T L
    int nLen = 0, nDec = 0;
    int nSqlLen = 0, nSqlDec = 0;  // length and decimals as the SQL declaration gives them
};

class ListingDataset : public Object
{
public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void End() { Close(); }
    virtual bool Eof() const = 0;
    virtual size_t RecCount() const = 0;
    virtual size_t RecNo() const = 0;  // 1-based
    virtual void Skip() = 0;
    // 1-based; none outside the fields.
    Value FieldGet(int position) const { return FieldRef(position); }
    // The same without a copy: the value stays valid until the cursor moves or closes.
    virtual const Value &FieldRef(int position) const = 0;
    virtual const std::vector<ListingField> &Fields() const = 0;
    // Stops a query still running on the data source (the progress window was closed).
    virtual void Finalize() {}

    // 1-based position of the field of that name, ignoring case; 0 when missing.
    virtual int FieldPos(const std::string &name) const;
    // The field whose table and name are those given, ignoring case; 0 when missing.
    int FieldPos(const std::string &table, const std::string &name) const;

protected:
    // What FieldRef answers outside the fields.
    static const Value &noValue();
};
