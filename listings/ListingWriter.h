#pragma once
// Where a listing run sends its output: the paged writer (printer or spreadsheet) in the
// program, a recording writer in tests. The engine creates one per run through the
// installed factory, gives it the columns, then the group headings, rows and totals, and
// ends it.
#include "common/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WriterColumn
{
    std::string heading;
    std::string type;            // "C", "N", "D", or "M" for multi-line text
    std::optional<int> width;    // none: derived from the picture
    std::optional<int> decimals;  // none: derived from the picture
    std::string picture;         // named pictures already resolved
    std::string alignment;       // "L", "C", "R", or empty for the writer's default
};

class ListingWriter
{
public:
    virtual ~ListingWriter() = default;

    // The destination is ready (the user did not cancel, the printer or file opened).
    virtual bool lOk() const = 0;
    // The heading text at the top of each page (empty for none), the data font and
    // whether the date is printed, as the company's settings give them.
    virtual void SetCabecera(const std::string &heading, const std::string &font, bool printDate) = 0;
    virtual void SetLeyenda(const std::string &legend) = 0;
    virtual void AddColumn(const WriterColumn &column) = 0;
    virtual void AddGroup(const std::vector<std::string> &lines) = 0;
    virtual void AddRow(const Row &row) = 0;
    virtual void AddTotal(const std::string &label, const Row &total) = 0;
    virtual void Eject() = 0;
    virtual void End() = 0;
};

// Makes the writer of a run: title, the destination (true spreadsheet, false printer, none
// ask the user; the writer stores the destination chosen), the printer name (empty for
// the default) and whether the print dialog may be shown.
using ListingWriterFactory = std::function<std::unique_ptr<ListingWriter>(
    const std::string &title, std::optional<bool> &spreadsheet, std::string &printer, bool dialog)>;

// Installs the program's writer; answers the one in force before. Without one a listing
// prints nothing.
ListingWriterFactory setListingWriterFactory(ListingWriterFactory factory);
const ListingWriterFactory &listingWriterFactory();
