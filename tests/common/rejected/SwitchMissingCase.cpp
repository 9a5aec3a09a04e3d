// Compiled alone by the tests with the options of the tree's libraries: a switch over an
// enumeration that misses one of its values must stop the build, as a new column of a captured
// line left out of the upload's switch would; the same switch with every value must pass.
enum class Column { Articulo, Cantidad, Lote };

const char *serverType(Column column)
{
    switch (column) {
    case Column::Articulo:
        return "varchar";
    case Column::Cantidad:
        return "decimal";
#ifndef CASE_MissingValue
    case Column::Lote:
        return "varchar";
#endif
    }
    return "NULL";
}
