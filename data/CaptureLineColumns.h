#pragma once
// The columns of a captured line, named once. The local tables Lineas and EnviadosLineas hold
// the stored ones in this order; the catalogue ones are read beside them from the articles and
// their variations. The capture form's reads, its cards and the document upload choose their
// columns from here (LineColumns) and read their rows by name, so that a SELECT and the code
// reading its answer can never disagree.
//
// A new column of the line: add it to LineColumn and to lineColumnDefs (the order of the two
// is checked while compiling), then to the choices that carry it; CONTRIBUTING.md lists every
// place a column touches.
#include "data/TableDefinition.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class LineColumn : int {
    // Stored in Lineas and EnviadosLineas, in the table's order.
    Numero, NLinea, Fecha, Hora, Articulo, CBarras, Cantidad, Precio, Importe, Estado, Variacion, FechaIni,
    HoraIni, StockIni,
    // Read from the catalogue (Articulos, Variaciones) for the line's article and variation.
    Stock, Nombre, Baja
};

struct LineColumnDef
{
    LineColumn id;
    const char *name;
    // Stored columns: the table definition (type, length, decimals, default when hasDefault).
    const char *type;
    int length;
    int decimals;
    bool hasDefault;
    const char *defaultText;
    // Catalogue columns: the SQL that reads the value beside the line (null for a stored one).
    const char *catalogue;
};

inline constexpr LineColumnDef lineColumnDefs[] = {
    {LineColumn::Numero, "Numero", "I*", 4, 0, false, nullptr, nullptr},
    {LineColumn::NLinea, "NLinea", "I*", 4, 0, false, nullptr, nullptr},
    {LineColumn::Fecha, "Fecha", "D", 10, 0, false, nullptr, nullptr},
    {LineColumn::Hora, "Hora", "C", 5, 0, false, nullptr, nullptr},
    {LineColumn::Articulo, "Articulo", "C", 20, 0, false, nullptr, nullptr},
    {LineColumn::CBarras, "CBarras", "C", 20, 0, false, nullptr, nullptr},
    {LineColumn::Cantidad, "Cantidad", "N", 14, 4, false, nullptr, nullptr},
    {LineColumn::Precio, "Precio", "N", 14, 4, false, nullptr, nullptr},
    {LineColumn::Importe, "Importe", "N", 14, 4, false, nullptr, nullptr},
    {LineColumn::Estado, "Estado", "C", 15, 0, false, nullptr, nullptr},
    {LineColumn::Variacion, "Variacion", "C", 20, 0, true, "", nullptr},
    {LineColumn::FechaIni, "FechaIni", "D", 10, 0, false, nullptr, nullptr},
    {LineColumn::HoraIni, "HoraIni", "C", 5, 0, false, nullptr, nullptr},
    {LineColumn::StockIni, "StockIni", "N", 14, 4, false, nullptr, nullptr},
    {LineColumn::Stock, "Stock", nullptr, 0, 0, false, nullptr, "ifnull(Variaciones.Stock, ifnull(Articulos.Stock, 0))"},
    {LineColumn::Nombre, "Nombre", nullptr, 0, 0, false, nullptr, "ifnull(Variaciones.Nombre, Articulos.Nombre)"},
    {LineColumn::Baja, "Baja", nullptr, 0, 0, false, nullptr, "Articulos.Baja"},
};

namespace CaptureLine {
consteval bool definedInOrder()
{
    for (size_t i = 0; i < std::size(lineColumnDefs); ++i)
        if (int(lineColumnDefs[i].id) != int(i))
            return false;
    return int(LineColumn::Baja) + 1 == int(std::size(lineColumnDefs));
}
static_assert(definedInOrder(), "lineColumnDefs must list every LineColumn in the order of the enumeration");
}  // namespace CaptureLine

constexpr const LineColumnDef &lineColumnDef(LineColumn column)
{
    return lineColumnDefs[size_t(column)];
}
constexpr const char *lineColumnName(LineColumn column)
{
    return lineColumnDef(column).name;
}

// The stored columns as the local tables declare them (Lineas, EnviadosLineas).
std::vector<ColumnDef> lineTableColumns();

// A choice of the line's columns in the order a statement names them and its rows hold them.
//   constexpr LineColumns<2> shown{LineColumn::Articulo, LineColumn::Cantidad};
//   "SELECT " + shown.select("Lineas") + " FROM Lineas ..."  ->  row[shown.at(LineColumn::Cantidad)]
// at() of a column the choice lacks does not compile.
template <size_t N>
struct LineColumns
{
    std::array<LineColumn, N> columns;

    template <typename... Columns>
    constexpr LineColumns(Columns... chosen) : columns{chosen...}
    {
    }

    static constexpr size_t size() { return N; }
    consteval size_t at(LineColumn column) const
    {
        for (size_t i = 0; i < N; ++i)
            if (columns[i] == column)
                return i;
        throw "the column is not one of this choice";
    }
    // The names, separated by commas; a stored column prefixed by the table when one is given,
    // a catalogue column as its SQL.
    std::string select(std::string_view table = {}) const
    {
        std::string list;
        for (LineColumn column : columns) {
            if (!list.empty())
                list += ", ";
            const LineColumnDef &def = lineColumnDef(column);
            if (def.catalogue)
                list += def.catalogue;
            else if (table.empty())
                list += def.name;
            else
                list += std::string(table) + "." + def.name;
        }
        return list;
    }
    // "Name=?" for each column, separated by commas: the assignments of an UPDATE.
    std::string assignments() const
    {
        std::string list;
        for (LineColumn column : columns)
            list += (list.empty() ? "" : ",") + std::string(lineColumnName(column)) + "=?";
        return list;
    }
    // As many "?" as columns, separated by commas: the values of an INSERT.
    static std::string marks()
    {
        std::string list;
        for (size_t i = 0; i < N; ++i)
            list += i == 0 ? "?" : ",?";
        return list;
    }
    // The names quoted for the server's SQL, separated by commas.
    std::string serverNames() const
    {
        std::string list;
        for (LineColumn column : columns)
            list += (list.empty() ? "`" : ", `") + std::string(lineColumnName(column)) + "`";
        return list;
    }
};
template <typename... Columns>
LineColumns(Columns...) -> LineColumns<sizeof...(Columns)>;

namespace CaptureLine {
consteval size_t storedCount()
{
    size_t count = 0;
    for (const LineColumnDef &def : lineColumnDefs)
        count += def.catalogue ? 0 : 1;
    return count;
}
}  // namespace CaptureLine

// Every stored column, in the table's order: what a new line of Lineas is given.
inline constexpr LineColumns<CaptureLine::storedCount()> storedLineColumns = [] {
    std::array<LineColumn, CaptureLine::storedCount()> stored{};
    size_t i = 0;
    for (const LineColumnDef &def : lineColumnDefs)
        if (!def.catalogue)
            stored[i++] = def.id;
    return LineColumns<CaptureLine::storedCount()>(stored);
}();
