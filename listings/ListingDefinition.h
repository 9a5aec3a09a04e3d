#pragma once
// The stored part of a listing definition, and its document: XML with the root "Listado",
// no attributes, one element per property, written in a fixed layout (three-space
// indents, CR LF line ends) and in the program's Windows-1252 bytes under an
// "iso-8859-1" declaration. Reading decodes the bytes as Windows-1252 whatever the
// declaration says, and matches elements by name, ignoring case.
#include "listings/QZListadoColumna.h"
#include "listings/QZListadoGrupo.h"

#include <string>
#include <vector>

struct ListingDefinition
{
    std::string Descripcion;
    std::string Titulo;
    std::string Leyenda;  // printed under the title; read when present, never written
    std::string Totales = "Totales";
    std::vector<QZListadoGrupo> aGrupos;
    std::vector<QZListadoColumna> aColumnas;
};

// The largest definition file that is read: far beyond any real definition (a built-in one
// holds a few kilobytes), small enough that a planted file cannot take the memory.
inline constexpr size_t longestDefinitionFile = 2 * 1024 * 1024;

// How much of a definition file is read for its description, which the document gives
// before everything else.
inline constexpr size_t descriptionHead = 64 * 1024;

// The description of a document read from its top, without the rest: the text of the
// first "Descripcion" of the "Listado" root; empty when there is none before the bytes end
// or stop being well-formed XML.
std::string readListingDescription(const std::string &bytes);

// Reads a document into an empty definition; false (definition untouched) when the bytes
// hold no well-formed document with a "Listado" root.
bool readListingDocument(const std::string &bytes, ListingDefinition &definition);
// The document's bytes.
std::string writeListingDocument(const ListingDefinition &definition);
