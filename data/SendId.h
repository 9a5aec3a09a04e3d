#pragma once
// Send ids of pending documents.
//
// A document's server copy carries the send id it went under. A document draws a new id before
// each upload, once the server no longer holds a copy under the one before (or never did), so
// the server holds this document's uploads only under the id the document holds now. A copy of
// the data folder, or a cloned disk, carries the id along, but whichever device sends first
// draws a new one, and the other then finds a copy that is not under its id. Where the folder
// lies, and on which machine, plays no part: a renamed folder or host keeps its document's id.
//
// A copy under an id the document does not hold is told by its contents alone
// (serverlink/OlderOwnCopy.h): another device's, or this document as it was or became (the data
// folder restored from a backup made before a send, which holds the id from before it). Ids of
// earlier versions (drawn once per document, bound to the folder, or none) lack the mark.
#include <string>
#include <string_view>

namespace SendIdWords {
// Characters of an id: random ones, the mark, random ones.
inline constexpr size_t headLength = 15;
inline constexpr char mark = '.';
inline constexpr size_t tailLength = 8;
inline constexpr size_t length = headLength + 1 + tailLength;
}  // namespace SendIdWords

// A new id, drawn with a strong random generator.
std::string drawSendId();
// Whether the id was drawn by drawSendId (and not by an earlier version).
bool isSendId(std::string_view id);
