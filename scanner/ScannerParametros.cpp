/*
 * Reads and writes the scanner's three preferences in the program's INI file, parses its logical
 * values, and reaches the loaded preferences through OPARAMETROS as the scanner's class.
 */
#include "scanner/ScannerParametros.h"

#include "common/ProgramName.h"

#include <cctype>

bool iniLogical(std::string_view text)
{
    if (text.empty())
        return false;
    std::string upper(text);
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The upper-cased text must occur within ".T.": "t" becomes "T" and is found, while "TRUE" or
    // "Y" are not and read false.
    return std::string_view(".T.").find(upper) != std::string_view::npos;
}

namespace {

bool readLogical(const IniFile &ini, const char *section, const char *key, bool defaultValue)
{
    // A missing key gives the default: tell it from an empty one by a value no INI line holds.
    static const std::string missing("\n");
    // Only an absent key gives back the newline unchanged, so a key that is present but empty
    // reads false through iniLogical instead of taking the default.
    const std::string text = ini.GetEntry(section, key, missing);
    return text == missing ? defaultValue : iniLogical(text);
}

}  // namespace

TParametros &TParametros::Cargar()
{
    const IniFile ini = SELFINI();
    Efectos = readLogical(ini, PreferenceWords::appearanceSection, "Efectos", true);
    ScannerIngles = readLogical(ini, PreferenceWords::generalSection, "ScannerIngles", true);
    TarifasInventarios = readLogical(ini, PreferenceWords::generalSection, "TarifasInventarios", false);
    return *this;
}

TParametros &TParametros::Guardar()
{
    IniFile ini = SELFINI();
    ini.SetEntry(PreferenceWords::appearanceSection, "Efectos", Value(Efectos));
    ini.SetEntry(PreferenceWords::generalSection, "ScannerIngles", Value(ScannerIngles));
    ini.SetEntry(PreferenceWords::generalSection, "TarifasInventarios", Value(TarifasInventarios));
    return *this;
}

TParametros *scannerPreferences()
{
    // dynamic_cast gives nullptr both when OPARAMETROS is empty and when it holds another
    // XParametros class.
    return dynamic_cast<TParametros *>(OPARAMETROS.get());
}
