/*
 * Each width digit becomes that many modules, alternating bar and space; "nwn" becomes widths
 * "131" and then "10001".
 */
#include "printing/ModuleRuns.h"

std::string widthsToModules(std::string_view widths)
{
    std::string modules;
    bool bar = true;
    for (char width : widths) {
        modules.append(size_t(width - '0'), bar ? '1' : '0');
        bar = !bar;
    }
    return modules;
}

std::string narrowWideToModules(std::string_view elements)
{
    std::string widths;
    for (char element : elements)
        widths += element == 'w' ? '3' : '1';
    return widthsToModules(widths);
}
