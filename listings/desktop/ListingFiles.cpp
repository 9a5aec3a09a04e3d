/*
 * Collects the listing definitions a family offers and picks numbers for new copies. File names
 * follow the pattern base_number.ext. listingItems gathers user files from the listing's folder
 * and the program's Lst folder through LOADFILES, keeping the first of any names that match
 * ignoring case, then adds the built-in definitions. nextListingNumber and listingNumberFree read
 * the same folder to propose or check a number, zero-filled by listingNumber.
 */
#include "listings/desktop/ListingFiles.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/RegularFileRead.h"
#include "common/TextProcs.h"
#include "listings/BuiltinListings.h"
#include "listings/QZListado.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// For example, base "VENTAS" and extension "LST" give "VENTAS_*.LST".
std::string fileMask(const QZListado &listing)
{
    return listing.cBasename + "_*." + listing.cFileExt;
}

std::vector<std::string> matchingFiles(const std::string &folder, const std::string &mask)
{
    QDir dir(nativePath(folder));
    std::vector<std::string> names;
    // Only files, sorted by name ignoring case.
    for (const QString &name : dir.entryList({toQt(mask)}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names.push_back(fromQt(name));
    return names;
}

bool allDigits(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string LSTGETDESCRI(const std::string &source)
{
    // A '<' marks the argument as the document text itself rather than a path.
    if (source.find('<') != std::string::npos)
        return readListingDescription(source);
    // Only the top of the file: a folder of large definitions opens the choice at once.
    RegularFileRead read = readRegularFileStart(source, longestDefinitionFile, descriptionHead);
    // Any outcome other than a read gives an empty description.
    if (read.outcome != RegularFileRead::Outcome::Read)
        return {};
    return readListingDescription(read.bytes);
}

void LOADFILES(std::vector<ListingItem> &items, const std::string &folder, const std::string &mask)
{
    for (const std::string &name : matchingFiles(folder, mask)) {
        // Names are compared in upper case, so the first folder loaded wins over a later one.
        const bool listed = std::any_of(items.begin(), items.end(),
                                        [&](const ListingItem &item) { return UPPER(item.name) == UPPER(name); });
        if (!listed)
            items.push_back({name, folder, LSTGETDESCRI(MERGEPATH(folder, name))});
    }
}

std::vector<ListingItem> listingItems(const QZListado &listing)
{
    std::vector<ListingItem> items;
    const std::string mask = fileMask(listing);
    LOADFILES(items, listing.cDir(), mask);
    const std::string ownFolder = MERGEPATH(programFolder(), "Lst");
    // Compares the two folders as file entries, so the same folder reached through a different
    // path is not loaded twice.
    if (QFileInfo(nativePath(ownFolder)) != QFileInfo(nativePath(listing.cDir())))
        LOADFILES(items, ownFolder, mask);
    const std::string type = UPPER(listing.cFileExt);
    for (const std::string &resource : builtinListingNames(type, listing.cBasename)) {
        // Keeps the family name in the caller's spelling and appends the resource's tail; the min
        // guards a resource name shorter than the base.
        const std::string remainder = resource.substr(std::min(resource.size(), listing.cBasename.size()));
        // An absent built-in reads as empty text.
        const std::string content = builtinListing(type, resource).value_or(std::string());
        items.push_back({listing.cBasename + remainder, {}, LSTGETDESCRI(content)});
    }
    return items;
}

std::string listingNumber(const std::string &typed)
{
    // For example, " 7 " becomes "0007"; "12345" stays as it is.
    std::string number = ALLTRIM(typed);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    return number;
}

std::string nextListingNumber(const QZListado &listing)
{
    std::string proposal = "0001";
    // Prefix and suffix include the underscore and the dot.
    const size_t prefix = listing.cBasename.size() + 1;
    const size_t suffix = listing.cFileExt.size() + 1;
    for (const std::string &name : matchingFiles(listing.cDir(), fileMask(listing))) {
        if (name.size() <= prefix + suffix)
            continue;
        // For example, "VENTAS_0012.LST" has prefix 7 and suffix 4, which leaves "0012".
        const std::string part = name.substr(prefix, name.size() - prefix - suffix);
        // The comparison is on strings; with sorted, zero-filled names it follows the numbers. For
        // example, files 0001 and 0003 move the proposal to 0002 and then to 0004.
        if (!allDigits(part) || part < proposal)
            continue;
        // Only the first 12 digits are converted, which keeps stoll within range.
        proposal = listingNumber(std::to_string(std::stoll(part.substr(0, 12)) + 1));
    }
    return proposal;
}

bool listingNumberFree(const QZListado &listing, const std::string &typed)
{
    const std::string number = ALLTRIM(typed);
    // Rejects empty input, non-digits and any run of zeros such as "0000".
    if (!allDigits(number) || std::stoll(number.substr(0, 12)) == 0)
        return false;
    // Builds the zero-filled name and checks it against existing files, ignoring case.
    const std::string name = listing.cBasename + "_" + listingNumber(number) + "." + listing.cFileExt;
    for (const std::string &existing : matchingFiles(listing.cDir(), fileMask(listing)))
        if (UPPER(existing) == UPPER(name))
            return false;
    return true;
}
