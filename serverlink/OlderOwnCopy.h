#pragma once
// A server copy of a document whose owner its send id cannot tell: one uploaded by an earlier
// version (its header has no send id, or one drawn once per document and carried along by a
// copy of the data folder, data/SendId.h), or one uploaded under an id this document no longer
// holds (its data folder restored from a backup made before that send, or its id's commit lost
// with the power). Only its contents tell it from another device's document under the same
// number.
#include "common/Value.h"

#include <string>

class TMurvexDataSource;

// What the server copy under a document's number is to the document.
enum class CopyHistory {
    // Another device's document, or one the contents cannot tell: it must stay as it is.
    Another,
    // The document as it was when it was sent, or as it is now: it may be replaced.
    EarlierOrSame,
    // The document as it became after the state this device holds: a copy sent by this version
    // (under an id it drew) that holds each of the document's lines as the document holds it,
    // and lines numbered after every line the document gave. Nothing of the document is missing
    // from the server.
    Later
};

struct ServerCopyHistory
{
    CopyHistory history = CopyHistory::Another;
    // The send id the copy's header carries ('' for none).
    std::string sendId;
};

// What the header under keyInShop (the document's key and this device's shop, as SQL
// conditions), whatever send id it carries, and its lines are to this document. A state of it
// has the same type, date, time and seller, and each of its lines, the closing line aside,
// holds what this document holds or held under that number (article, code, variation,
// quantity, price, state, start date and time). A line number is never given twice in a
// document, a deleted line is kept (LineasBorradas) and so is what a line held before a price
// or state was typed on it, so a line the document never had, or held otherwise, makes the
// copy another device's (unless numbered after every line the document gave: Later); so does a
// copy that lacks a line this document has under a number up to the copy's last one (another
// device deleted it). lines: the document's lines now;
// keptLines: those deleted since and the former states of edited ones (both rows of
// DocumentLineField). Another when the copy cannot be read whole.
ServerCopyHistory serverCopyHistory(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo,
                                    Date dFecha, const std::string &cHora, const std::string &cVendedor,
                                    const Rows &lines, const Rows &keptLines);
