/*
 * Returns the given value, or empty text for nil, only when ODB has the messages table, the
 * message-info function exists, and it reports a non-empty sender for the message. Otherwise it
 * returns a default Value.
 */
#include "data/PrintEmail.h"

#include "common/CallByName.h"
#include "data/DataSource.h"
#include "data/Empresas.h"

namespace W = PrintEmailWords;

Value PRINTEMAIL(const Value &value)
{
    if (!ODB || !ODB->File(W::messagesTable) || !FUNCEXISTS(W::messageInfo))
        return {};
    const Value info = FUNCEXECUTE(W::messageInfo, {W::message});
    if (!info.isHash())
        return {};
    const auto sender = info.hash()->find(W::senderEntry);
    if (sender == info.hash()->end() || sender->second.isEmpty())
        return {};
    return value.isNil() ? Value(std::string()) : value;
}
