/*
 * Keeps one program-wide picture table in a function-local static, which starts as an empty list,
 * and resolves "=name" pictures against it by a linear search in list order.
 */
#include "forms/NamedPictures.h"

#include "common/TextProcs.h"

namespace {

Value &table()
{
    static Value pictures{List{}};
    return pictures;
}

// The picture of a named picture, or nullptr.
const Value *lookUp(const std::string &picture)
{
    // Only text starting with "=" names a picture; "=" alone looks up the empty name.
    if (picture.empty() || picture[0] != '=')
        return nullptr;
    const std::string name = picture.substr(1);
    const auto list = table().list();
    if (!list)
        return nullptr;
    for (const Value &pair : *list)
        if (pair.size() >= 2 && pair.at(0).isText() && pair.at(0).text() == name)
            return &(*pair.list())[1];
    return nullptr;
}

}  // namespace

Value SETPICTURES(const Value &newTable)
{
    if (!newTable.isNil())
        table() = newTable;
    return table();
}

std::string GETPICTURE(const std::string &picture)
{
    if (const Value *found = lookUp(picture))
        return found->text();
    return picture;
}

int GETDECS(const std::string &picture)
{
    const Value *found = lookUp(picture);
    if (!found)
        return 0;
    const std::string text = RTRIM(found->text());
    const size_t dot = text.rfind('.');
    // "999.99  " trims to "999.99" and gives 2; a picture with no dot gives 0.
    return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
}
