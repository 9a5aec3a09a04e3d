/*
 * Maps each stored property name of groups and columns to a typed pointer into the record, and
 * converts between those fields and their written text according to the pointer's type.
 */
#include "listings/ListingProperties.h"

#include "common/NumberText.h"
#include "common/Value.h"

// The pointers refer into g, so the table is usable only while that group object lives where it
// is.
std::vector<ListingProperty> listingProperties(QZListadoGrupo &g)
{
    return {{"Expresion", &g.Expresion}, {"Contenido", &g.Contenido}, {"Pagina", &g.Pagina}, {"Totales", &g.Totales}};
}

std::vector<ListingProperty> listingProperties(QZListadoColumna &c)
{
    return {{"Titulo", &c.Titulo},         {"Contenido", &c.Contenido}, {"Tipo", &c.Tipo},
            {"Longitud", &c.Longitud},     {"Decimales", &c.Decimales}, {"Formato", &c.Formato},
            {"Alineacion", &c.Alineacion}, {"Multilinea", &c.Multilinea}, {"Agrupar", &c.Agrupar},
            {"Totalizar", &c.Totalizar},   {"Suma", &c.Suma},           {"Total", &c.Total}};
}

std::string propertyText(const ListingProperty &property)
{
    if (const auto *text = std::get_if<std::string *>(&property.target))
        return **text;
    if (const auto *number = std::get_if<double *>(&property.target))
        return numberToText(**number);
    // The remaining alternative is bool. True is written as "S" and false as "N", which
    // setPropertyText reads back, because only the exact text "N" gives false.
    return *std::get<bool *>(property.target) ? "S" : "N";
}

void setPropertyText(const ListingProperty &property, const std::string &text)
{
    if (const auto *target = std::get_if<std::string *>(&property.target))
        **target = text;
    else if (const auto *number = std::get_if<double *>(&property.target))
        **number = VAL(text);
    else
        *std::get<bool *>(property.target) = text != "N";
}
