/*
 * Maps case-sensitive two-letter control names to printer control text; upper and lower case are
 * separate entries, so "NE" and "ne" give different text. The epson flag chooses between
 * alternative sequences for some names. "II", "FI" and "DP" give empty text, and unknown text
 * passes through unchanged.
 */
#include "printing/PrintCh.h"

#include "printing/TPrinter.h"

std::string printControlText(std::string_view code, bool epson)
{
    const std::string esc = "\x1B";
    const std::string cr = "\r";
    if (code == "CO") return "\x0F";
    if (code == "co") return "\x12";
    if (code == "EX") return "\x0E";
    if (code == "ex") return "\x14";
    if (code == "15") return esc + "g";
    if (code == "12") return esc + (epson ? "M" : ":");
    if (code == "10") return epson ? esc + "P" : std::string("\x12\x14");
    if (code == "NE") return esc + "E";
    if (code == "ne") return esc + "F";
    if (code == "II" || code == "FI" || code == "DP") return {};
    if (code == "AL") return "\r\n";
    if (code == "AP") return "\f";
    // Without Epson, the half and quarter line feeds also carry a carriage return.
    if (code == "L2") return esc + "J" + char(18) + (epson ? "" : cr);
    if (code == "L4") return esc + "J" + char(9) + (epson ? "" : cr);
    if (code == "SI") return esc + "S1";
    if (code == "si") return esc + "T";
    if (code == "UL") return esc + "-1";
    if (code == "ul") return esc + "-0";
    return std::string(code);
}

std::string PRINT_CH(std::string_view code)
{
    // Calling Printer() here creates and initialises the printer object if it does not exist yet.
    return printControlText(code, Printer().lEpson);
}
