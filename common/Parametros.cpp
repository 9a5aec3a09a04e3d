/*
 * Keeps the program's settings in a per-program Config registry key: Cargar opens the current
 * user's key, else the machine's, and hands it to Load, which gives each missing value a default;
 * Guardar writes through Save under the current user only, then runs the background and
 * main-window refresh functions by name when they exist. Load also reads two task entries from the
 * program's ini file, which Save never writes, and publishes the printer as the listings' default.
 */
#include "common/Parametros.h"

#include "common/CallByName.h"
#include "common/IniFile.h"
#include "common/ProgramName.h"
#include "common/QZRegistry.h"

#include <algorithm>

// Shared settings object; this file never assigns it.
std::shared_ptr<XParametros> OPARAMETROS;

// A function-local static, built on first use; Load sets it to the invoice printer, or to an empty
// Value when there is none.
Value &listingDefaultPrinter()
{
    static Value printer;
    return printer;
}

namespace {

// Receipt-printer codes in the printer routine's escape notation.
struct ReceiptCommand
{
    const char *name;
    // Member pointer, so Load and Save handle every command in one loop.
    std::string XParametros::*member;
    const char *defaultCode;
};

// Load takes the default when the stored code is empty; Save always writes the member, so the
// first Guardar stores these defaults too.
const ReceiptCommand receiptCommands[] = {
    {"CajonCmd", &XParametros::CajonCmd, "\\27p\\00dd"},
    {"CorteTiqueCmd", &XParametros::CorteTiqueCmd, "\\27i"},
    {"InitTiqueCmd", &XParametros::InitTiqueCmd, "\\27@\\R\\11\\27t\\02"},
    {"Font1TiqueCmd", &XParametros::Font1TiqueCmd, "\\27!\\00"},
    {"Font2TiqueCmd", &XParametros::Font2TiqueCmd, "\\27!\\01"},
    {"Font3TiqueCmd", &XParametros::Font3TiqueCmd, "\\27!\\32"},
};

}  // namespace

std::string XParametros::registryKey()
{
    return std::string("Software\\") + TRegistry::maker + "\\" + SELFNAME() + "\\Config";
}

XParametros &XParametros::Cargar()
{
    QZRegistry registry(TRegistry::HKEY_CURRENT_USER);
    // Only reading falls back to the machine-wide key; Guardar never writes there.
    if (registry.OpenKey(registryKey()) != TRegistry::Success) {
        registry.Root = TRegistry::HKEY_LOCAL_MACHINE;
        registry.OpenKey(registryKey());
    }
    // Both opens failed: Load is skipped and every member keeps its current value.
    if (registry.hCurrentKey) {
        Load(registry);
        registry.CloseKey();
    }
    return *this;
}

XParametros &XParametros::Guardar()
{
    QZRegistry registry(TRegistry::HKEY_CURRENT_USER);
    // Once saved here, the user's key is the one Cargar opens, shadowing the machine-wide one.
    if (registry.OpenKey(registryKey()) != TRegistry::Success)
        registry.CreateKey(registryKey());
    if (registry.hCurrentKey) {
        Save(registry);
        registry.CloseKey();
    }
    // Run after the registry write and only when a function of that name exists; the refresh gets
    // true.
    if (FUNCEXISTS(loadBackgroundFunction))
        FUNCEXECUTE(loadBackgroundFunction);
    if (FUNCEXISTS(refreshMainWindowFunction))
        FUNCEXECUTE(refreshMainWindowFunction, {true});
    return *this;
}

XParametros &XParametros::Load(const TRegistry &reg)
{
    Scale = reg.GetNumeric("Scale", 100);
    DpiAware = reg.GetLogical("DpiAware", false);
    Fuente = reg.GetString("Fuente", "Microsoft Sans Serif");
    MenuStyle = reg.GetNumeric("MenuStyle", 4);
    Fondo = reg.GetString("Fondo");
    Posicion = reg.GetNumeric("Posicion", 8);
    OcultarPanel = reg.GetLogical("OcultarPanel", false);
    AbrirVarios = reg.GetLogical("AbrirVarios", false);
    SaveGrids = reg.GetLogical("SaveGrids", true);
    SaveOrder = reg.GetLogical("SaveOrder", true);
    HistorialBusquedas = reg.GetLogical("HistorialBusquedas", true);
    Impresora = reg.GetString("Impresora");
    PapelFactura = reg.GetNumeric("PapelFactura", 9);
    // Stored as "H" or "V", held as 2 or 1; any other text reads as 1.
    OrientacionFactura = reg.GetString("OrientacionFactura", "V") == "H" ? 2 : 1;
    for (const auto &command : receiptCommands) {
        std::string code = reg.GetString(command.name);
        this->*command.member = code.empty() ? command.defaultCode : code;
    }
    ImpresoraLabel = reg.GetString("ImpresoraLabel");
    TipoImpresoraLabel = reg.GetString("TipoImpresoraLabel", "A4");
    LectorWacom = reg.GetLogical("LectorWacom", false);
    LogoWacom = reg.GetString("LogoWacom");
    // Capped at 3, with no lower bound.
    AvisarCopias = std::min(reg.GetNumeric("AvisarCopias", 0), 3.0);
    AutoCopia = reg.GetLogical("AutoCopia", false);
    DestinoCopia = reg.GetString("DestinoCopia");
    FecharCopia = reg.GetLogical("FecharCopia", false);
    EliminarCopias = reg.GetLogical("EliminarCopias", false);
    MantenerCopias = reg.GetNumeric("MantenerCopias", 1);
    CopiasOnline = reg.GetNumeric("CopiasOnline", 1);
    CarpetaOnline = reg.GetString("CarpetaOnline");
    NumeroCopias = reg.GetNumeric("NumeroCopias", 0);
    CopiaMes = reg.GetLogical("CopiaMes", false);
    TokenCopias = reg.GetString("TokenCopias");
    double shops = reg.GetNumeric("SincronizarTiendas", -1);
    // -1 marks a missing SincronizarTiendas: the older logical Sincronizar gives 1 or 0 instead.
    // Save always writes SincronizarTiendas, so after one save the logical is no longer read.
    Sincronizar = shops == -1 ? (reg.GetLogical("Sincronizar", false) ? 1 : 0) : shops;
    TipoIA = reg.GetNumeric("TipoIA", 0);
    ClaveAPIGemini = reg.GetString("ClaveAPIGemini");
    ClaveAPIChatGPT = reg.GetString("ClaveAPIChatGPT");
    AbrirEmpresa = reg.GetString("AbrirEmpresa");

    // The two tasks come from the ini file's TAREAS section, not the registry.
    IniFile ini = SELFINI();
    TareaStock = ini.GetEntry("TAREAS", "AvisarStock");
    TareaCerrarLista = ini.GetEntry("TAREAS", "CerrarLista");

    listingDefaultPrinter() = Impresora.text().empty() ? Value() : Impresora;
    return *this;
}

XParametros &XParametros::Save(TRegistry &reg)
{
    reg.SetNumeric("Scale", Scale);
    reg.SetLogical("DpiAware", DpiAware);
    reg.SetString("Fuente", Fuente);
    reg.SetNumeric("MenuStyle", MenuStyle);
    // An empty background removes Posicion too, so the next Load gives it the default 8.
    if (Fondo.empty()) {
        reg.DeleteValue("Fondo");
        reg.DeleteValue("Posicion");
    } else {
        reg.SetString("Fondo", Fondo);
        reg.SetNumeric("Posicion", Posicion);
    }
    reg.SetLogical("OcultarPanel", OcultarPanel);
    reg.SetLogical("AbrirVarios", AbrirVarios);
    reg.SetLogical("SaveGrids", SaveGrids);
    reg.SetLogical("SaveOrder", SaveOrder);
    reg.SetLogical("HistorialBusquedas", HistorialBusquedas);
    // An empty printer name removes the value rather than writing empty text; ImpresoraLabel below
    // is written even when empty.
    if (Impresora.text().empty())
        reg.DeleteValue("Impresora");
    else
        reg.SetString("Impresora", Impresora.text());
    reg.SetNumeric("PapelFactura", PapelFactura);
    reg.SetString("OrientacionFactura", OrientacionFactura == 2 ? "H" : "V");
    for (const auto &command : receiptCommands)
        reg.SetString(command.name, this->*command.member);
    reg.SetString("ImpresoraLabel", ImpresoraLabel.text());
    reg.SetString("TipoImpresoraLabel", TipoImpresoraLabel);
    reg.SetLogical("LectorWacom", LectorWacom);
    reg.SetString("LogoWacom", LogoWacom);
    reg.SetNumeric("AvisarCopias", AvisarCopias);
    reg.SetLogical("AutoCopia", AutoCopia);
    reg.SetString("DestinoCopia", DestinoCopia);
    reg.SetLogical("FecharCopia", FecharCopia);
    reg.SetLogical("EliminarCopias", EliminarCopias);
    reg.SetNumeric("MantenerCopias", MantenerCopias);
    reg.SetNumeric("CopiasOnline", CopiasOnline);
    reg.SetString("CarpetaOnline", CarpetaOnline);
    reg.SetNumeric("NumeroCopias", NumeroCopias);
    reg.SetLogical("CopiaMes", CopiaMes);
    reg.SetString("TokenCopias", TokenCopias);
    reg.SetNumeric("SincronizarTiendas", Sincronizar);
    reg.SetNumeric("TipoIA", TipoIA);
    reg.SetString("ClaveAPIGemini", ClaveAPIGemini);
    reg.SetString("ClaveAPIChatGPT", ClaveAPIChatGPT);
    reg.SetString("AbrirEmpresa", AbrirEmpresa);
    return *this;
}
