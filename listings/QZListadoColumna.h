#pragma once
// One column of a listing definition.
#include <string>

struct QZListadoColumna
{
    std::string Titulo;     // heading; "=" + expression (not "==") is computed when printing
    std::string Contenido;  // expression giving the cell of each record
    std::string Tipo = "C";  // "C" text, "N" number, "D" date
    double Longitud = 0;    // width in characters; 0 takes it from the picture
    double Decimales = 0;
    std::string Formato;     // picture, or "=" + the name of a named picture
    std::string Alineacion;  // "L", "C", "R"; empty: the writer's default
    bool Multilinea = false;
    std::string Agrupar;  // "I" only on a group's first row, "F" only on its last
    bool Totalizar = false;
    std::string Suma;   // summed instead of the cell when given
    std::string Total;  // computed over the total row to give this column's total
};
