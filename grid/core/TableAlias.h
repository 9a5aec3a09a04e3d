#pragma once
// An open table the grid can browse through an alias: its records in the order of its
// controlling index, counted by key position (1..KeyCount()). Deleted records are not
// among them. Tables are read only: the grid never edits, appends or deletes through
// an alias.
#include "common/Value.h"

#include <string>
#include <vector>

struct FieldInfo
{
    std::string name;
    char type = 'C';  // C N F D L M I B Y T ...
    int length = 0;
    int decimals = 0;
};

class TableAlias
{
public:
    virtual ~TableAlias() = default;

    virtual long KeyCount() const = 0;
    // Key position of the current record; 0 when the table is at its end.
    virtual long KeyPosition() const = 0;
    // Goes to a key position; past the last key (or below 1) the table is at its end
    // and false is answered.
    virtual bool GoToKey(long position) = 0;
    // One key forward (or back with a negative count); false at either end.
    virtual bool Skip(long count = 1) = 0;
    bool Eof() const { return KeyPosition() == 0; }

    virtual const std::vector<FieldInfo> &Structure() const = 0;
    // 1-based, ignoring case; 0 when missing.
    int FieldPos(const std::string &name) const;
    // The field of the current record; none when there is no such field or no record.
    virtual Value FieldGet(const std::string &name) = 0;
};
