#pragma once
// The movement types of document lines (two letters) and what each does to the stock.
#include <string>

namespace StockTypes {

// EN, AC, FC and IN (an inventory count) add to the stock.
bool isIncoming(const std::string &type);
// AL, OR and OM take from it.
bool isOutgoing(const std::string &type);
// Incoming or outgoing: the lines of the article's and the variation's running stock.
bool isMovement(const std::string &type);
// EN, AC and FC: the lines that give the last purchase date and price.
bool isPurchase(const std::string &type);
// PR, CO, PO, PM, RE and the empty type touch no figure.
bool isSkipped(const std::string &type);
// "C" for PC, EN, AC, FC and IN, "V" for every other type: on the same date and time
// purchases come before sales.
std::string purchaseOrSale(const std::string &type);

// The SQL list of the movement types, for "Tipo IN ...".
inline constexpr const char *movementList = "('EN','AC','FC','IN','AL','OR','OM')";
inline constexpr const char *purchaseList = "('EN','AC','FC')";
inline constexpr const char *outgoingList = "('AL','OR','OM')";

}  // namespace StockTypes
