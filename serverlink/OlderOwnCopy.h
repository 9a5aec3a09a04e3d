#pragma once
// A server copy of a document that this device uploaded before documents carried a send id:
// its header has none, like the local document after the database was brought up to date,
// so only its contents tell it from another device's document under the same number.
#include "common/Value.h"

#include <string>

class TMurvexDataSource;

// Whether the header without a send id under keyInShop (the document's key and this
// device's shop, as SQL conditions) and its lines are an upload of this document: the same
// type, date and time, and its lines, the closing line aside, the document's first lines in
// order (a send that broke half way stored only some). A line is matched by what it keeps
// from its first save (number, article, code, start date and time), so a document counted on
// after that upload is still recognised. lines: rows of DocumentLineField, in line order.
bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const Rows &lines);
