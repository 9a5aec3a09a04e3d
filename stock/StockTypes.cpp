/*
 * Sorts the two-letter line types by checking them against fixed lists; isMovement and
 * purchaseOrSale are built on isIncoming, so those three always agree.
 */
#include "stock/StockTypes.h"

#include <array>
#include <string_view>

namespace StockTypes {
namespace {

// A linear scan with exact, case-sensitive comparison.
template <size_t N>
bool among(const std::string &type, const std::array<std::string_view, N> &types)
{
    for (std::string_view candidate : types)
        if (type == candidate)
            return true;
    return false;
}

}  // namespace

bool isIncoming(const std::string &type)
{
    return among(type, std::array<std::string_view, 4>{"EN", "AC", "FC", "IN"});
}

bool isOutgoing(const std::string &type)
{
    return among(type, std::array<std::string_view, 3>{"AL", "OR", "OM"});
}

bool isMovement(const std::string &type)
{
    return isIncoming(type) || isOutgoing(type);
}

bool isPurchase(const std::string &type)
{
    return among(type, std::array<std::string_view, 3>{"EN", "AC", "FC"});
}

bool isSkipped(const std::string &type)
{
    // The empty string is listed, so a line with no type is skipped.
    return among(type, std::array<std::string_view, 6>{"PR", "CO", "PO", "PM", "RE", ""});
}

std::string purchaseOrSale(const std::string &type)
{
    // PC is not incoming, yet it still counts as "C".
    return (type == "PC" || isIncoming(type)) ? "C" : "V";
}

}  // namespace StockTypes
