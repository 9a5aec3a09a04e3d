#pragma once
// The scanner's preferences: three settings of the device kept in the program's INI file
// (SELFINI). The desktop preferences' registry store is not used; the inherited members
// keep their defaults (Scale 100 among them).
#include "common/Parametros.h"

#include <string>
#include <string_view>

class TParametros : public XParametros
{
public:
    bool Efectos = true;             // slide animations of the touch forms
    bool ScannerIngles = true;       // scanner types with the English keyboard layout
    bool TarifasInventarios = false; // inventories look articles up in the price list too

    TParametros &Cargar() override;
    TParametros &Guardar() override;
};

namespace PreferenceWords {
inline constexpr const char *generalSection = "GENERAL";
inline constexpr const char *appearanceSection = "APARIENCIA";
}  // namespace PreferenceWords

// How the INI file's logical values read: true when the upper-cased text occurs within
// ".T." (".T.", "T", "t", "."); an empty text reads false.
bool iniLogical(std::string_view text);

// The run's preferences as the scanner's class (OPARAMETROS), or nullptr before start-up.
TParametros *scannerPreferences();
