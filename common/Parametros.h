#pragma once
// The user's preferences of the desktop programs, kept in the registry under
// "Software\Quastelbrin\<registered name>\Config" (the current user's key, else the local
// machine's), plus two task settings from the program's INI file. The scanner's own
// preferences class derives from it and keeps its values in the INI file instead.
#include "common/Value.h"

#include <memory>
#include <string>

class TRegistry;

class XParametros : public Object
{
public:
    XParametros() = default;
    ~XParametros() override = default;

    double Scale = 100;
    bool DpiAware = false;
    std::string Fuente = "Microsoft Sans Serif";
    double MenuStyle = 4;
    std::string Fondo;
    double Posicion = 8;
    bool OcultarPanel = false;
    bool AbrirVarios = false;
    bool SaveGrids = true;
    bool SaveOrder = true;
    bool HistorialBusquedas = true;
    Value Impresora;  // none until loaded
    double PapelFactura = 9;
    double OrientacionFactura = 1;  // 1 portrait, 2 landscape
    std::string CajonCmd;
    std::string CorteTiqueCmd;
    std::string InitTiqueCmd;
    std::string Font1TiqueCmd;
    std::string Font2TiqueCmd;
    std::string Font3TiqueCmd;
    Value ImpresoraLabel;  // none until loaded
    std::string TipoImpresoraLabel;
    bool LectorWacom = false;
    std::string LogoWacom;
    double AvisarCopias = 0;  // 0 never, 1 daily, 2 weekly, 3 monthly
    bool AutoCopia = false;
    std::string DestinoCopia;
    bool FecharCopia = false;
    bool EliminarCopias = false;
    double MantenerCopias = 1;
    double CopiasOnline = 1;
    std::string CarpetaOnline;
    double NumeroCopias = 0;
    bool CopiaMes = false;
    std::string TokenCopias;
    double Sincronizar = 0;
    bool LectorIngles = false;
    double TipoIA = 0;
    std::string ClaveAPIGemini;
    std::string ClaveAPIChatGPT;
    std::string AbrirEmpresa;
    std::string TareaStock;
    std::string TareaCerrarLista;
    List ApartadosListas;

    // Reads the current user's key, or the local machine's when the user has none; with
    // neither the values stay as they are.
    virtual XParametros &Cargar();
    // Writes the current user's key (created when missing), then reloads the main
    // window's background and refreshes the main window (calls by name, see below).
    virtual XParametros &Guardar();
    virtual XParametros &Load(const TRegistry &registry);
    virtual XParametros &Save(TRegistry &registry);

    // The key's path for the registered name.
    static std::string registryKey();
};

// Called by name after Guardar when the program has them.
inline constexpr const char *loadBackgroundFunction = "LOADFONDO";
inline constexpr const char *refreshMainWindowFunction = "REFRESCARPRINCIPAL";

// The one preferences object of the run (the program sets it at start).
extern std::shared_ptr<XParametros> OPARAMETROS;

// The listing engine's default printer: none, or a printer name. Load sets it from
// Impresora.
Value &listingDefaultPrinter();
