#pragma once
// One group level of a listing definition.
#include <string>

struct QZListadoGrupo
{
    std::string Expresion;           // a change of its value starts a new group
    std::string Contenido;           // the group heading: one expression per line
    bool Pagina = false;             // each group of this level starts on a new page
    std::string Totales = "Subtotal";  // label of the group's subtotal row
};
