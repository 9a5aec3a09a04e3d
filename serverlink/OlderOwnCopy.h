#pragma once
// A server copy of a document whose owner its send id cannot tell: one uploaded before
// documents carried a send id (its header has none, like the local document after the
// database was brought up to date), or before ids were bound to the device and data folder
// that drew them (data/SendIdBinding.h). Only its contents tell it from another device's
// document under the same number.
#include "common/Value.h"

#include <string>

class TMurvexDataSource;

// The SQL condition of such a header.
std::string ownerlessHeader();

// Whether the ownerless header under keyInShop (the document's key and this device's shop,
// as SQL conditions) and its lines are an upload of this document: the same type, date and
// time, and its lines, the closing line aside, lines of this document as they were sent. A
// line is matched by number and by what it keeps from its first save (article, code, start
// date and time), so a document counted on after that upload is still recognised; a line
// whose number the document no longer has was deleted here since. At least one line must
// match when the copy holds any. lines: rows of DocumentLineField.
bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const Rows &lines);
