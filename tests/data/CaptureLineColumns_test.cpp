// The capture line's columns named once: the local tables declare the stored ones in their
// order, and a choice of columns names them as a statement needs and finds them by name.
#include "data/CaptureLineColumns.h"
#include "data/MurvexModule.h"

#include <gtest/gtest.h>

TEST(CaptureLineColumns, TheLineTablesDeclareTheStoredColumnsInTheirOrder)
{
    std::vector<std::string> stored;
    for (const LineColumnDef &def : lineColumnDefs)
        if (!def.catalogue)
            stored.push_back(def.name);
    TMurvexModule module;
    int tables = 0;
    for (const TableDef &table : module.Tablas()) {
        if (table.name != "Lineas" && table.name != "EnviadosLineas")
            continue;
        ++tables;
        std::vector<std::string> names;
        for (const ColumnDef &column : table.columns)
            names.push_back(column.name);
        EXPECT_EQ(names, stored) << table.name;
    }
    EXPECT_EQ(tables, 2);
}

TEST(CaptureLineColumns, AChoiceNamesItsColumnsAndFindsThemByName)
{
    static constexpr LineColumns chosen{LineColumn::Cantidad, LineColumn::Nombre, LineColumn::Articulo};
    static_assert(chosen.at(LineColumn::Cantidad) == 0 && chosen.at(LineColumn::Articulo) == 2);
    EXPECT_EQ(chosen.select(), "Cantidad, ifnull(Variaciones.Nombre, Articulos.Nombre), Articulo");
    EXPECT_EQ(chosen.select("Lineas"), "Lineas.Cantidad, ifnull(Variaciones.Nombre, Articulos.Nombre), Lineas.Articulo");
    EXPECT_EQ(chosen.serverNames(), "`Cantidad`, `Nombre`, `Articulo`");
}
