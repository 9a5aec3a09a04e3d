/*
 * Builds the Spanish message for a barcode code that a symbology cannot carry, and throws it. Each
 * public function puts together one sentence from the symbology name, the code and the detail that
 * is refused, then passes it to refuse. refuse throws an ErrorObject with subsystem "BARCODE", the
 * number 0, that text, the symbology name and a one-element value list holding the code.
 * characterName turns a blank or a byte that prints nothing into a visible name, so the sentence
 * has no gap.
 */
#include "printing/BarcodeRefusal.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"

#include <string>

namespace {

// Every refusal ends here and never returns. Callers rely on this: codabarModules uses the
// alternative's position right after a refusal, and that position is only valid when the call did
// not return.
[[noreturn]] void refuse(std::string_view symbology, std::string_view code, const std::string &text)
{
    throw ErrorObject("BARCODE", 0, text, std::string(symbology), {Value(std::string(code))});
}

// Gives the quoted code with its leading space, ready to go just before the closing period.
std::string quotedCode(std::string_view code)
{
    return " (código \""_ansi + std::string(code) + "\")";
}

// A character as the message shows it: a blank or another character that prints nothing
// would leave a gap in the sentence.
std::string characterName(char character)
{
    // The cast makes bytes above 127 compare as 128 to 255 rather than as negative values.
    const auto byte = static_cast<unsigned char>(character);
    if (byte == ' ')
        return "«espacio»"_ansi;
    // Control characters, the non-breaking space, the soft hyphen and the five bytes that
    // Windows-1252 leaves without a character.
    const bool invisible = byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
                           byte == 0x90 || byte == 0x9D || byte == 0xA0 || byte == 0xAD;
    // For example, a tab (byte 9) appears as «código 9».
    if (invisible)
        return "«código "_ansi + std::to_string(byte) + "»"_ansi;
    // Any other byte goes into the message as it is, as one character.
    return std::string(1, character);
}

}  // namespace

void refuseBarcodeCharacter(std::string_view symbology, std::string_view code, char character)
{
    refuse(symbology, code,
           "El carácter "_ansi + characterName(character) + " no se puede representar en " + std::string(symbology) +
               quotedCode(code) + ".");
}

void refuseBarcodeStartStop(std::string_view symbology, std::string_view code, char character)
{
    refuse(symbology, code,
           "El carácter "_ansi + characterName(character) + " marca el principio o el final de " +
               std::string(symbology) + " y no puede ir dentro del código"_ansi + quotedCode(code) + ".");
}

void refuseBarcodeLength(std::string_view symbology, std::string_view code, size_t longest)
{
    refuse(symbology, code,
           "El código \""_ansi + std::string(code) + "\" es demasiado largo para " + std::string(symbology) +
               ": admite como máximo "_ansi + std::to_string(longest) + " caracteres.");
}

// Only a code with no characters at all gets the "vacío" wording. A code that has characters,
// which the caller found blank, gets "en blanco".
void refuseEmptyBarcode(std::string_view symbology, std::string_view code)
{
    refuse(symbology, code,
           std::string(code.empty() ? "Un código vacío"_ansi : "Un código en blanco"_ansi) +
               " no se puede representar en " + std::string(symbology) + ".");
}

void refuseBarcodeCheckDigit(std::string_view symbology, std::string_view code, char expected)
{
    refuse(symbology, code,
           "El dígito de control del código \""_ansi + std::string(code) + "\" no es válido en "_ansi +
               std::string(symbology) + ": sus cifras piden un " + std::string(1, expected) + ".");
}

void refuseBarcodeWithoutStartStop(std::string_view symbology, std::string_view code, bool hasStart, bool hasStop,
                                   std::string_view letters)
{
    // The cases are tested in this order: hasStart alone means the stop is missing, hasStop alone
    // means the start is missing, and neither means both are missing. The caller only comes here
    // when at least one is missing.
    const char *missing = hasStart   ? BarcodeWords::withoutStop
                          : hasStop  ? BarcodeWords::withoutStart
                                     : BarcodeWords::withoutStartAndStop;
    refuse(symbology, code,
           "El código \""_ansi + std::string(code) + "\" " + missing + " " + std::string(symbology) + ": " +
               BarcodeWords::mustBeginAndEndWith + " " + std::string(letters) + ".");
}

void refuseBarcodeWithoutData(std::string_view symbology, std::string_view code)
{
    refuse(symbology, code,
           "El código \""_ansi + std::string(code) + "\" " + BarcodeWords::nothingBetween + " " +
               std::string(symbology) + ".");
}
