#pragma once
// The definitions a listing family offers (user copies in folders, built-in ones), their
// descriptions, and the numbers free for a new copy.
#include <string>
#include <vector>

class QZListado;

// One definition offered: a file (its name with extension and its folder) or a built-in
// one (the family's name as the caller wrote it plus "_NNNN", no folder).
struct ListingItem
{
    std::string name;
    std::string folder;
    std::string description;
};

// The description of a definition, given as a file name or as the document's text.
std::string LSTGETDESCRI(const std::string &source);
// Appends the files of the folder matching the mask (a "*" wildcard), sorted by name
// ignoring case, skipping names already listed.
void LOADFILES(std::vector<ListingItem> &items, const std::string &folder, const std::string &mask);
// The copies in the listing's folder, then those of the program's own folder, then the
// built-in definitions.
std::vector<ListingItem> listingItems(const QZListado &listing);
// The number proposed for a new copy: one above the highest copy, four digits.
std::string nextListingNumber(const QZListado &listing);
// A number that names no copy yet: digits only, not zero.
bool listingNumberFree(const QZListado &listing, const std::string &number);
// The number as the copy's name writes it: zero-filled to four digits.
std::string listingNumber(const std::string &typed);
