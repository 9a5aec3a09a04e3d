#include "printing/BarcodeRefusal.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"

#include <string>

namespace {

[[noreturn]] void refuse(std::string_view symbology, std::string_view code, const std::string &text)
{
    throw ErrorObject("BARCODE", 0, text, std::string(symbology), {Value(std::string(code))});
}

}  // namespace

void refuseBarcodeCharacter(std::string_view symbology, std::string_view code, char character)
{
    refuse(symbology, code,
           "El carácter "_ansi + std::string(1, character) + " no se puede representar en " +
               std::string(symbology) + " (código \""_ansi + std::string(code) + "\").");
}

void refuseBarcodeLength(std::string_view symbology, std::string_view code, size_t longest)
{
    refuse(symbology, code,
           "El código \""_ansi + std::string(code) + "\" es demasiado largo para " + std::string(symbology) +
               ": admite como máximo "_ansi + std::to_string(longest) + " caracteres.");
}
