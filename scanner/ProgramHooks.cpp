/*
 * Wires the scanner program into the shared libraries at start. installProgramHooks registers
 * forms and procedures, and gives every name in emptyNames a body that returns an empty Value. It
 * also fills the server environment and the maintenance hooks with readers and writers of the
 * company configuration record. Each reader asks companyConfig() again on every call and falls
 * back to empty settings, no date or version 0 when there is no record. The other registered
 * procedures act on the main window only while OPRINCIPAL exists, or ask the touch yes/no
 * question.
 */
#include "scanner/ProgramHooks.h"

#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/Parametros.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "forms/FormsRegistration.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/ProgramUpdate.h"
#include "scanner/Ajustes.h"
#include "scanner/CatalogueWaitBox.h"
#include "scanner/MurvexDocumento.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/ScannerParametros.h"
#include "scanner/Tarifas.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexConnection.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/TMetroMsg.h"
#include "touch/TouchEffects.h"

namespace {

// emptyEntryPoints returns this same vector, so the names tests look up are exactly those
// registered.
const std::vector<std::string_view> emptyNames = {
    "TMARIADBDATASOURCE", "XMARIADBDATASOURCE", "XMARIADBRECORDS_DBSTRUCT", "XMARIADBDATASOURCE_CONNECT",
    "XMARIADBDATASOURCE_DISCONNECT", "XMARIADBDATASOURCE_SETDATABASE", "XMARIADBDATASOURCE_EXECUTE",
    "XMARIADBDATASOURCE_EXECUTE2", "XMARIADBDATASOURCE_SQLNEXTRESULT", "XMARIADBDATASOURCE_SQLPREPARE",
    "XMARIADBDATASOURCE_GETCOLUMNNAMES", "XMARIADBDATASOURCE_SQLGETROWS", "XMARIADBDATASOURCE_SQLFINALIZE",
    "XMARIADBDATASOURCE_LASTINSERTID", "XMARIADBDATASOURCE_GETTABLEPRIMARYKEY", "LOADFONDO", "TCOPIASEG",
    "TPEDIRCLAVE", "TBASECOMPACTAREMPRESA", "TBASECAMBIAREMPRESA", "TBASEBORRAREMPRESA", "TPERFIL",
    "INFOMENSAJEEMAIL", "SETINTERCAMBIO", "LOADDATOSONLINE", "REGISTRODATOS", "CONFIGTIENDA", "SHOWLOG",
    "TIENDASINTERCAMBIO", "SAVEDATOSONLINE", "TIENDAS", "XTIENDASBRW", "EDITARLABELS", "CLIENTES",
    "PROVEEDORES", "ARTICULOS", "FORMASPAGO", "ZONAS", "BANCOS", "SERIESFAC", "CPOSTALES", "COMPRAS",
    "PEDIDOSCOMPRA", "FACTURASCOMPRA", "VENTAS", "RESERVAS", "CIERRECAJA", "VENDEDORES", "REPRESENTANTES",
    "INVENTARIOS", "TRASPASOS", "PEDIDOSTRASPASO", "PEDIDOSVENTA", "PRESUPUESTOS", "FAMILIAS"};

MurvexSettings configSettings()
{
    MurvexSettings settings;
    // Without a configuration record, the default-constructed settings are returned unchanged.
    // passwordDigest takes the stored MurvexPassword text as it is.
    if (auto config = companyConfig()) {
        settings.server = config->FieldGet("MurvexServer").text();
        settings.https = config->FieldGet("MurvexHttps").text();
        settings.userName = config->FieldGet("MurvexUsername").text();
        settings.passwordDigest = config->FieldGet("MurvexPassword").text();
    }
    return settings;
}

std::optional<Date> configPriceListDate()
{
    auto config = companyConfig();
    // A FieldPos of 0 is treated as no such field, so a record without TarifasUpdate gives no date
    // instead of a read of a missing field.
    if (!config || config->FieldPos("TarifasUpdate") == 0)
        return std::nullopt;
    return config->FieldGet("TarifasUpdate").date();
}

void storeConfigPriceListDate(Date date)
{
    auto config = companyConfig();
    // The date is written only when the field exists and FastEdit succeeds; otherwise it is
    // silently dropped.
    if (config && config->FieldPos("TarifasUpdate") > 0 && config->FastEdit()) {
        config->FieldPut("TarifasUpdate", date);
        config->FastUpdate();
    }
}

// The configuration record as the price-list update reads it.
class CompanyMaintenanceConfig : public MaintenanceConfig
{
public:
    double versionTarifas() const override
    {
        auto config = companyConfig();
        return config ? config->FieldGet("VersionTarifas").number() : 0;
    }
    // An absent date becomes a default-constructed Date.
    Date tarifasUpdate() const override { return configPriceListDate().value_or(Date{}); }
    void setVersionTarifas(double version) override
    {
        auto config = companyConfig();
        // As with the date, a failed FastEdit drops the new version without a sign.
        if (config && config->FastEdit()) {
            config->FieldPut("VersionTarifas", version);
            config->FastUpdate();
        }
    }
};

}  // namespace

const std::vector<std::string_view> &emptyEntryPoints()
{
    return emptyNames;
}

void installProgramHooks()
{
    registerFormsProcedures();
    registerSettingsForm();
    registerMaintenanceFunctions();
    registerMurvexDocumento();

    // Each body ignores its arguments.
    for (std::string_view name : emptyNames)
        registerFunction(name, [](const Arguments &) { return Value(); });

    setEffectsReader([] {
        const TParametros *prefs = scannerPreferences();
        // Without scanner preferences, effects count as on.
        return prefs ? prefs->Efectos : true;
    });

    MurvexEnvironment &server = murvexEnvironment();
    // The functions themselves are stored, not their results, so each later read sees the
    // configuration current at that moment.
    server.settings = configSettings;
    server.priceListDate = configPriceListDate;
    server.storePriceListDate = storeConfigPriceListDate;
    server.afterLogin = [](TMurvexDataSource &client) { alignDocumentNumbering(client); };

    // A static object keeps the pointer handed out by the hook valid after this function returns.
    static CompanyMaintenanceConfig maintenanceConfig;
    maintenanceHooks().config = [] { return static_cast<MaintenanceConfig *>(&maintenanceConfig); };
    maintenanceHooks().closePriceList = [] { OPENTARIFAS(true); };

    registerFunction("RECONECTAR", [](const Arguments &) {
        if (OPRINCIPAL)
            OPRINCIPAL->Reconectar();
        return Value();
    });
    // Both calls are virtual and empty in TPrincipal, so they act only through an override.
    registerFunction(EmpresaNames::updateMainWindow, [](const Arguments &) {
        if (OPRINCIPAL) {
            OPRINCIPAL->UpdateTasks();
            OPRINCIPAL->UpdateToolbar();
        }
        return Value();
    });
    registerFunction(refreshMainWindowFunction, [](const Arguments &) {
        // update() only schedules a repaint of the window.
        if (OPRINCIPAL)
            OPRINCIPAL->update();
        return Value();
    });
    registerCatalogueWaitBox();
    registerFunction("METROMSGYESNO", [](const Arguments &arguments) {
        // With no argument the question text is empty. The answer is wrapped in a Value for the
        // caller by name.
        return Value(METROMSGYESNO(arguments.empty() ? std::string() : arguments[0].text()));
    });
    // The company's questions (a damaged database at open) as the touch question.
    registerFunction(EmpresaNames::askNoYes, [](const Arguments &arguments) {
        return Value(METROMSGYESNO(arguments.empty() ? std::string() : arguments[0].text()));
    });
}
