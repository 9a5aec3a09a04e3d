#pragma once
// Importing a document captured by a scanner into the retail system: the user picks one of
// the documents the scanners uploaded (or, in local mode, one of the text copies kept of
// earlier imports), the lines are read whole, a text copy is written, and the caller's
// callback takes them; once it accepts, the server copy it took is deleted.
//
// The list is shown by the document dialog the program registers under
// DocumentImportWords::chooser (called with the type's display name and the rows
// {scanner, number, date, time, seller}; it answers the chosen row's index, or none). Without
// it nothing can be chosen.
#include "common/AnsiLiteral.h"
#include "common/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TMurvexDataSource;

namespace DocumentImportWords {
inline constexpr const char *chooser = "TMURVEXDOCUMENTO";
// The copies' folder in the program folder, and their extension.
inline constexpr const char *copiesFolder = "Copias";
inline constexpr const char *extension = ".txt";
inline constexpr char separator = '|';
inline constexpr const char *lineEnd = "\r\n";
// The largest copy that is read (about 190,000 lines); a larger file, or one that is not a
// regular file, is not a copy of ours and is left alone.
inline constexpr size_t longestCopy = 32 * 1024 * 1024;
// How much of a copy the list of copies reads: its first lines.
inline constexpr size_t copyHeadingBytes = 4096;
// Labels of the copy's lines (11, 5, 7, 10 and 14 characters).
inline constexpr const char *scannerLabel = "IdScanner: ";
inline constexpr const char *typeLabel = "Tipo:";
inline constexpr const char *dateLabel = "Fecha: ";
inline constexpr const char *sellerLabel = "Vendedor: ";
inline constexpr const char *countLabel = "Total líneas: "_ansi;
// Reads of the lines before a document whose count does not agree is given up.
inline constexpr int reads = 5;
}  // namespace DocumentImportWords

// The display name of a document type ("IN", "EN", "LR").
std::string documentTypeName(const std::string &type);

struct DocumentImportOptions
{
    // Local mode: the list is the text copies of earlier imports.
    bool local = false;
    // Stores whose documents are listed; empty: the configuration record's Tienda, or
    // every store when that is empty too.
    std::vector<std::string> stores;
};

// (date, time, seller, lines) -> whether the document was taken.
using DocumentCallback = std::function<bool(const Value &date, const std::string &time, const std::string &seller,
                                            const Rows &lines)>;

// The lines read (rows of the 13 line values), or an empty list when nothing was chosen or
// the document could not be read whole. Server errors are raised. Once the callback accepts a
// server copy, the copy the server holds then is read again: the same one is deleted, under its
// send id alone; a newer one (the kiosk sent the document again meanwhile) is offered to the
// callback in its turn, and nothing is deleted until the copy accepted is the one there.
Rows GetDocument(TMurvexDataSource &client, const std::string &type, const DocumentCallback &callback,
                 const DocumentImportOptions &options = {});

// {scanner, number, date, time, seller (empty), type, file} of the text copies of the type.
Rows GetOldDocuments(const std::string &type);
// The lines of a text copy as rows of the 13 line values.
Rows LoadOldDocument(const std::string &file);
// A new, empty file <folder>/<program name><company code><timestamp to the millisecond>
// <extension>, created exclusively (an existing name is never reused); the empty text when
// it cannot be created.
std::string CREATEUNIQUEFILE(const std::string &folder, const std::string &code);

// The text copy of a document: scanner, type, number, date, time, seller and its lines.
std::string documentCopyText(double scanner, const std::string &type, double number, const Value &date,
                             const std::string &time, const std::string &seller, const Rows &lines);
