#pragma once
// A server copy of a document whose owner its send id cannot tell: one uploaded by an earlier
// version (its header has no send id, or one drawn once per document and carried along by a
// copy of the data folder, data/SendId.h). Only its contents tell it from another device's
// document under the same number.
#include "common/Value.h"

#include <string>

class TMurvexDataSource;

// The SQL condition of such a header.
std::string ownerlessHeader();

// Whether the ownerless header under keyInShop (the document's key and this device's shop, as
// SQL conditions) and its lines are a state of this document: the same type, date, time and
// seller, and each of its lines, the closing line aside, what this document holds or held
// under that number (article, code, variation, quantity, start date and time). A line number
// is never given twice in a document, and a deleted line is kept (LineasBorradas), so a line
// the document never had, or held otherwise, makes it another device's. heldLines: rows of
// DocumentLineField, the document's lines and those deleted since.
bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const std::string &cVendedor, const Rows &heldLines);
