/*
 * Draws send ids of random characters around a mark and recognises them by length, mark position
 * and alphabet.
 */
#include "data/SendId.h"

#include "common/RandomPassword.h"

namespace W = SendIdWords;

std::string drawSendId()
{
    return GENERARCLAVE(int(W::headLength)) + W::mark + GENERARCLAVE(int(W::tailLength));
}

bool isSendId(std::string_view id)
{
    if (id.size() != W::length || id[W::headLength] != W::mark)
        return false;
    constexpr std::string_view alphabet = RandomPasswordWords::alphabet;
    // Every character except the mark must occur in RandomPasswordWords::alphabet.
    for (size_t i = 0; i < id.size(); ++i)
        if (i != W::headLength && alphabet.find(id[i]) == std::string_view::npos)
            return false;
    return true;
}
