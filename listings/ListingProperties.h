#pragma once
// The stored properties of a listing definition's records, in the order they are written.
// Reading and writing go through these tables only, so a definition file can set data and
// nothing else.
#include "listings/QZListadoColumna.h"
#include "listings/QZListadoGrupo.h"

#include <string_view>
#include <variant>
#include <vector>

struct ListingProperty
{
    std::string_view name;
    std::variant<std::string *, double *, bool *> target;
};

std::vector<ListingProperty> listingProperties(QZListadoGrupo &group);
std::vector<ListingProperty> listingProperties(QZListadoColumna &column);

// The text a property is written as: texts as they are, numbers as their shortest
// decimal text, logicals "S" or "N".
std::string propertyText(const ListingProperty &property);
// Sets a property from its written text by the property's type: a number from the text's
// leading number, a logical true unless the text is exactly "N".
void setPropertyText(const ListingProperty &property, const std::string &text);
