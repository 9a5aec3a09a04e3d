/*
 * Builds the Spanish message for the fault around the file name, which is passed through
 * utf8ToAnsi. It throws the message as an ErrorObject of the "DBF" subsystem that carries the
 * fault's number, 1 to 3.
 */
#include "grid/core/TableFileError.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"

void throwTableFileError(TableFileFault fault, const std::string &fileName, const std::string &detail)
{
    const std::string name = utf8ToAnsi(fileName);
    std::string text;
    switch (fault) {
    case TableFileFault::Missing:
        text = std::string("No se puede abrir el archivo «"_ansi) + name + "»"_ansi;
        break;
    case TableFileFault::Damaged:
        text = std::string("El archivo «"_ansi) + name + "» está dañado"_ansi;
        break;
    case TableFileFault::Unsupported:
        text = std::string("El archivo «"_ansi) + name + "» no tiene un formato que se pueda leer"_ansi;
        break;
    }
    if (!detail.empty())
        text += ": " + detail;
    throw ErrorObject("DBF", int(fault), text + ".", "ABRIR");
}
