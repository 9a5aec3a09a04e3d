#include "data/BaseModule.h"

#include "common/AnsiLiteral.h"
#include "data/DataSource.h"

#include <cstdio>

namespace {

ColumnDef note(const char *text)
{
    return ColumnDef::note(text);
}

// Document number masks; the literal is split so that "??/" is not read as a trigraph.
const std::string documentMask = std::string("??????") + "/@@";
const char *const sellerNote = "Código del vendedor, relacionado con la tabla vendedores por el campo codigo"_ansi;
const char *const openNote = "Si es NULL o 0000-00-00 es que no está cerrado"_ansi;

TableDef registroDatos()
{
    return {"RegistroDatos",
            {note("Registro de alteraciones de datos (altas, modificaciones y borrado de registros)"),
             column("Fecha", "T*", 8, 3, "CURRENT_TIMESTAMP"), column("Tienda", "C*", 1), column("Usuario", "C", 40),
             column("Dispositivo", "C", 20), column("Origen", "C", 15), column("Op", "C", 3),
             note("New=Alta, Del=Borrado, Upd=Modificación"_ansi), column("Tabla", "C", 32),
             column("Registro", "C", 40), column("Info", "M", 10)},
            {{"RegistroDatos_Registro", {"Tabla", "Registro"}}}};
}

TableDef config()
{
    std::vector<ColumnDef> c = {
        column("Nombre", "C*", 50),
        column("Nif", "C", 20),
        column("RazonSocial", "C", 50),
        column("Domicilio", "C", 50),
        column("Poblacion", "C", 50),
        column("CPostal", "C", 5),
        column("Provincia", "C", 30),
        column("Telefono", "C", 15),
        column("Contacto", "C", 60),
        column("EMail", "C", 60),
        column("Web", "C", 60),
        column("DatosRegistro", "C", 150),
        column("CtaClientes", "C", 10, 0, "4300000000"),
        column("CtaVentas", "C", 10, 0, "7000000000"),
        column("CtaDevoluciones", "C", 10, 0, "7080000000"),
        column("CtaEntregas", "C", 10, 0, "4380000000"),
        column("CtaEfCobrar", "C", 10, 0, "4310000000"),
        column("CtaEfPagar", "C", 10, 0, "4010000000"),
        column("CtaIvaReper", "C", 10, 0, "4770000000"),
        column("CtaIvaSopor", "C", 10, 0, "4720000000"),
        column("CtaProveedores", "C", 10, 0, "4000000000"),
        column("CtaCompras", "C", 10, 0, "6000000000"),
        column("CtaPendProv", "C", 10, 0, "4009000000"),
        column("CtaBancos", "C", 10, 0, "5720000000"),
        column("CtaCaja", "C", 10, 0, "5700000000"),
        // Where an accounting program picks up the journal and the chart of accounts.
        column("FicheroDiario", "C", 100, 0, "Contabilidad/Diario.txt"),
        column("FicheroCuentas", "C", 100, 0, "Contabilidad/Cuentas.txt"),
        column("IvaArticulos", "C", 1, 0, "1"),
        column("IvaClientes", "C", 1, 0, "1"),
        column("IvaProveedores", "C", 1, 0, "1"),
        column("IvaIncluido", "C", 1, 0, ""),
        column("Irpf", "N", 5, 2, 0),
        column("LenCodArt", "N", 2, 0, 12),
        column("CerosCodArt", "C", 1),
        column("InfoArtCompras", "C", 1, 0, "S"),
        column("InfoArtVentas", "C", 1, 0, "S"),
        column("PonerCantidad1", "C", 1, 0, "S"),
        column("DescriLarga", "C", 1, 0, ""),
        column("DescriLargaTiques", "C", 1, 0, ""),
        column("PictureCantidad", "C", 15, 0, "999,999.99"),
        column("PicturePrecio", "C", 15, 0, "999,999.99"),
        column("PictureImporte", "C", 15, 0, "99,999,999.99"),
        column("PictureStock", "C", 15, 0, "999,999.99"),
        column("DocArticulos", "C", 20, 0, ""),
        column("DocClientes", "C", 6, 0, "??????"),
        column("DocInventarios", "C", 15, 0, documentMask),
        column("DocPedidosCompra", "C", 15, 0, documentMask),
        column("DocCartera", "C", 15, 0, documentMask),
        column("DocRemesas", "C", 15, 0, documentMask),
        column("DocCompras", "C", 15, 0, documentMask),
        column("DocPresupuestos", "C", 15, 0, documentMask),
        column("DocPedidosVenta", "C", 15, 0, documentMask),
        column("DocVentas", "C", 15, 0, documentMask),
        column("DocTiques", "C", 15, 0, "T" + documentMask),
        column("SerieF", "C", 3, 0, "001"),
        column("ImpTitulo", "C", 1),
        column("Titulo", "C", 80),
        column("ImpFecha", "C", 1),
        column("Fuente", "C", 80, 0, ""),
        column("Membrete", "B", 10),
        column("AlturaMembrete", "N", 6, 2),
        column("TextoPie", "B", 10),
        column("AlturaPie", "N", 6, 2),
        column("EtiquetaZebra", "M", 10),
        column("EtiquetaToshiba", "M", 10),
        column("TPVTitle", "C", 80),
        column("TPVLogo", "C", 80),
        column("TPVMetro", "L", 1, 0, true),
        column("TPVCliente", "C", 6),
        column("TPVVendedor", "C", 6),
        column("TPVSerieF", "C", 3),
        column("ArticuloCheque", "C", 20),
        column("ArticuloEntregas", "C", 20),
        column("ArticuloPuntos", "C", 20),
        column("ArticuloCupon", "C", 20),
        column("DtoPuntos", "N", 6, 2, 0),
        column("CerrarTique", "C", 1, 0, ""),
        column("BloquearTPV", "C", 1, 0, ""),
        column("EtiquetaReserva", "C", 1, 0, ""),
        column("RetirarSinPagar", "C", 1, 0, ""),
        column("PendienteReserva", "C", 1, 0, ""),
        column("DevolverLista", "C", 1, 0, ""),
        column("ClienteLista", "C", 1, 0, ""),
        column("EMailLista", "C", 1, 0, ""),
        column("VendedorCaja", "C", 1, 0, ""),
        column("AvisosStock", "C", 1, 0, ""),
        column("DesglosarIVA", "C", 1, 0, ""),
        column("DtoTiques", "C", 1, 0, ""),
        column("TPVMP1", "C", 20, 0, "Efectivo"),
        column("TPVMP2", "C", 20, 0, "&Tarjeta"),
        column("TPVMP3", "C", 20, 0, "Vale &descuento"),
        column("TPVMP4", "C", 20, 0, "&Cheque regalo"),
        column("TPVMP5", "C", 20, 0, "Tarjeta &puntos"),
        column("TPVMP6", "C", 20, 0, "&Otros"),
        column("CobrarAlba", "C", 1, 0, "S"),
        column("PagosCartera", "C", 1, 0, ""),
        column("FormatoTique", "C", 60, 0, ""),
        column("ImprimirTique", "C", 1),
        column("CopiasTique", "N", 2, 0, 1),
        column("Cabecera", "M", 10),
        column("Pie", "M", 10),
        column("PieVale", "M", 10),
        column("PieCheque", "M", 10),
        column("MesesVale", "N", 5, 0),
        column("FechaFinVale", "D", 8),
        column("NoPorcentaje", "C", 1),
        column("DtoEnPie", "C", 1),
        column("LimiteImg", "N", 2, 0, 2),
        column("ReducirImg", "C", 1, 0, "S"),
        column("LimiteDoc", "N", 2, 0, 2),
        column("Tienda", "C", 1),
        column("TiendasDir", "C", 128),
        column("TiendasCompartir", "M", 10),
        column("Asociadas", "C", 64),
        column("CentralCompras", "C", 6),
        column("CentralCodigo", "C", 6),
        column("CentralOnline", "C", 128),
        // The outside mailing service: its address, its access key and the list used.
        column("MailingUrl", "C", 128),
        column("MailingClave", "C", 128),
        column("MailingLista", "C", 40),
        column("MurvexServer", "C", 128),
        column("MurvexHttps", "C", 1, 0, "S"),
        column("MurvexUsername", "C", 64),
        column("MurvexPassword", "C", 64),
        column("MurvexUpdate", "T", 23),
        column("WebURL", "C", 150, 0, ""),
        column("WebApi", "C", 128, 0, ""),
        column("WebHttps", "C", 1, 0, "S"),
        column("WebVendedor", "C", 6, 0, ""),
        column("WebPortes", "C", 20, 0, ""),
        column("WebDtos", "C", 20, 0, ""),
        column("WebSerief", "C", 3, 0, "001"),
        column("IdClienteWeb", "N", 8, 0, 0),
        column("WebAnchoFotos", "I", 4, 0, 600),
        column("WebAltoFotos", "I", 4, 0, 600),
        column("WebPedidoStocks", "C", 20),
        column("WebObservaciones", "C", 1, 0, "S"),
        column("WebStockRes", "C", 1, 0, "S"),
        column("WebStockExpo", "C", 1, 0, "S"),
        column("WebCrearCliente", "C", 1, 0, ""),
        column("WebModoManual", "C", 1, 0, ""),
        column("WebStrong", "C", 1, 0, ""),
        column("IA", "M", 10),
    };
    return {"Config", std::move(c), {}};
}

TableDef iva()
{
    std::vector<ColumnDef> c = {
        column("NLin", "I*", 4),
        column("Impuesto", "C", 10, 0, "IVA"),
        column("TipoCli0", "C", 15, 0, "Exento"),
        column("TipoCli1", "C", 15, 0, "Normal"),
        column("TipoCli2", "C", 15, 0, "Con recargo"),
        column("TipoCli3", "C", 15, 0, "Incluido"),
        column("TipoCli4", "C", 15, 0, ""),
        column("TipoArt0", "C", 15, 0, "Exento"),
        column("TipoArt1", "C", 15, 0, "Normal"),
        column("TipoArt2", "C", 15, 0, "Reducido"),
        column("TipoArt3", "C", 15, 0, "Super reducido"),
    };
    for (int a = 4; a <= 9; ++a)
        c.push_back(column("TipoArt" + std::to_string(a), "C", 15, 0, ""));
    // One pair per client type (first digit) and article type (second digit).
    for (int pair = 0; pair < 50; ++pair) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", pair);
        c.push_back(column(std::string("IVA") + digits, "N", 6, 2, 0));
        c.push_back(column(std::string("REC") + digits, "N", 5, 2, 0));
    }
    return {"IVA", std::move(c), {}};
}

TableList baseTables()
{
    TableList tables;
    tables.push_back(registroDatos());
    tables.push_back(config());
    tables.push_back(iva());
    tables.push_back({"Descuentos", {column("DTO", "C", 500)}, {}});
    tables.push_back({"CuentasEMail",
                      {column("Cuenta", "C*", 255), column("Server", "C", 255), column("User", "C", 255),
                       column("Password", "C", 255), column("Port", "I", 4, 0, 0), column("UsarSSL", "L", 1, 0, 0),
                       column("GMail", "L", 1, 0, 0), column("Token", "M", 10)},
                      {}});
    tables.push_back({"MensajesEMail",
                      {column("Tipo", "C*", 100), column("Cuenta", "C", 255), column("CC", "C", 255),
                       column("CCO", "C", 255), column("Asunto", "C", 255), column("Texto", "M", 10)},
                      {}});
    tables.push_back({"Usuarios",
                      {column("Usuario", "C*", 40), column("Nivel", "I", 4), column("Clave", "C", 80),
                       column("CambiarClave", "C", 1)},
                      {}});
    tables.push_back({"Permisos",
                      {column("Clase", "C*", 40), column("Nombre", "C", 60), column("Acceso", "I", 4),
                       column("Alta", "I", 4), column("Baja", "I", 4), column("Modificacion", "I", 4),
                       column("Listado", "I", 4)},
                      {}});
    tables.push_back({"Sincronizar",
                      {column("Tabla", "C*", 20), column("Clave", "C*", 20), column("Borrado", "C", 1),
                       column("LastUpdate", "T", 23, 0, "CURRENT_TIMESTAMP")},
                      {}});
    tables.push_back({"Consultas",
                      {note("Consultas a la base de datos"), column("NLinea", "I*", 4), column("Nombre", "C", 100),
                       column("Grupo", "C", 100), column("NivelAcceso", "I", 4, 0, 2), column("Sentencia", "M", 10)},
                      {}});
    tables.push_back({"Notas",
                      {note("Notas sobre documentos o maestros"), column("Tipo", "C*", 2), column("Codigo", "C*", 6),
                       column("Fecha", "T*", 23, 0, "CURRENT_TIMESTAMP"), column("Tienda", "C*", 1),
                       column("Tipodoc", "C", 2), column("Numdoc", "C", 20), column("Vendedor", "C", 6),
                       note(sellerNote), column("Notas", "M", 10), column("Label", "I", 4, 0, 0)},
                      {{"Notas_Numdoc", {"Tipodoc", "Numdoc"}}}});
    tables.push_back(
        {"Gestiones",
         {note("Gestiones con clientes"), column("Numero", "C*", 15), column("Periodo", "C", 4),
          column("Fecha", "D", 8), column("Hora", "C", 5), column("FechaCierre", "D", 8), note(openNote),
          column("Vendedor", "C", 6), note(sellerNote), column("Tienda", "C", 1),
          column("Prioridad", "C", 1, 0, "M"), column("Cliente", "C", 6),
          note("Código del cliente, relacionado con la tabla clientes por el campo codigo. Si esta vacio se usa el "
               "campo nombre"_ansi),
          column("Nombre", "C", 60), column("Telefono", "C", 25), column("Movil", "C", 25), column("Email", "C", 100),
          column("Provincia", "C", 20), column("Asunto", "M", 10), column("Observa", "M", 10),
          column("Label", "I", 4, 0, 0)},
         {{"Gestiones_Cliente", {"Cliente", "Periodo", "Numero"}},
          {"Gestiones_Fecha", {"Fecha", "Hora", "Periodo", "Numero"}},
          {"Gestiones_FechaCierre", {"FechaCierre", "Periodo", "Numero"}}}});
    tables.push_back({"Plantillas",
                      {column("Tipo", "C*", 20), column("NLinea", "I*", 4), column("Nombre", "C", 100),
                       column("Texto", "M", 10)},
                      {}});
    tables.push_back(
        {"Tareas",
         {note("Tareas a realizar"), column("Tienda", "C*", 1), column("Numero", "C*", 15),
          column("NLinea", "I*", 4, 0, 0), column("Periodo", "C", 4), column("Tipo", "C", 20), column("Fecha", "D", 8),
          column("Hora", "C", 5), column("FechaVto", "D", 8), column("HoraVto", "C", 5), column("FechaCierre", "D", 8),
          note(openNote), column("HoraCierre", "C", 5), column("Nombre", "C", 60), column("Vendedor", "C", 6),
          note(sellerNote), column("Cliente", "C", 6),
          note("Código del cliente, relacionado con la tabla clientes por el campo codigo"_ansi),
          column("Proveedor", "C", 6),
          note("Código del proveedor, relacionado con la tabla proveedores por el campo codigo"_ansi),
          column("Destinatario", "C", 6), column("Prioridad", "I", 1, 0, 0), note("0=Baja, 1=Alta, 2=Urgente"),
          column("TipoDoc", "C", 3), column("NumDoc", "C", 20), column("Estado", "C", 1), column("Observa", "M", 10),
          column("Label", "I", 4, 0, 0)},
         {{"Tareas_Numero", {"Periodo", "Numero", "NLinea"}},
          {"Tareas_NLinea", {"NLinea", "Periodo", "Numero"}},
          {"Tareas_Fecha", {"NLinea", "Fecha", "Hora"}},
          {"Tareas_FechaVto", {"NLinea", "FechaVto", "HoraVto", "Periodo", "Numero"}},
          {"Tareas_Cierre", {"NLinea", "FechaCierre", "HoraCierre", "Periodo", "Numero"}},
          {"Tareas_Vendedor", {"NLinea", "Vendedor", "Fecha"}},
          {"Tareas_Cliente", {"NLinea", "Cliente", "Fecha"}},
          {"Tareas_Proveedor", {"NLinea", "Proveedor", "Fecha"}},
          {"Tareas_Destinatario", {"NLinea", "Destinatario", "Fecha"}},
          {"Tareas_Documento", {"NLinea", "TipoDoc", "NumDoc", "Periodo", "Numero"}}}});
    tables.push_back({"TareasInci",
                      {column("Tienda", "C*", 1), column("Numero", "C*", 15), column("Marca", "C", 4),
                       column("Producto", "C", 60), column("Problema", "M", 10), column("Precio", "N", 16, 4),
                       column("Garantia", "C", 1), column("FTramite", "D", 8), column("HTramite", "C", 5),
                       column("FPedido", "D", 8), column("HPedido", "C", 5), column("FSalida", "D", 8),
                       column("HSalida", "C", 5), column("FEstimada", "D", 8), column("HEstimada", "C", 5),
                       column("FLlegada", "D", 8), column("HLlegada", "C", 5), column("FAvisado", "D", 8),
                       column("HAvisado", "C", 5)},
                      {{"TareasInci_Numero", {"Numero"}}, {"TareasInci_Marca", {"Marca", "Numero"}}}});
    tables.push_back({"Avisos",
                      {note("Avisos para los vendedores"), column("Numero", "C*", 15), column("Periodo", "C", 4),
                       column("Fecha", "D", 8), column("Hora", "C", 5), column("Nombre", "C", 60),
                       column("Vendedor", "C", 6), note(sellerNote), column("Prioridad", "I", 1, 0, 0),
                       note("0=Baja, 1=Alta"), column("Texto", "M", 10), column("Label", "I", 4, 0, 0)},
                      {{"Avisos_Periodo", {"Periodo", "Numero"}},
                       {"Avisos_Fecha", {"Fecha", "Hora", "Periodo", "Numero"}},
                       {"Avisos_Nombre", {"Nombre", "Periodo", "Numero"}}}});
    tables.push_back({"AvisosVendedor",
                      {note("Vendedores a los que va destinado el aviso"), column("Numero", "C*", 15),
                       column("Vendedor", "C*", 6), note(sellerNote), column("Ocultar", "C", 1),
                       column("Visto", "T", 19)},
                      {{"AvisosVendedor_Vendedor", {"Vendedor", "Numero"}},
                       {"AvisosVendedor_Ocultar", {"Ocultar", "Vendedor", "Numero"}}}});
    tables.push_back({"Labels",
                      {column("Tabla", "C*", 30), column("Id", "I*", 4), column("Etiqueta", "C", 50)},
                      {}});
    return tables;
}

PermissionList basePermissions()
{
    auto p = [](const char *name, const char *description, std::vector<std::optional<int>> levels) {
        return permission(name, description, std::move(levels));
    };
    return {
        PermissionEntry::group("General"),
        p("TEmpresa:Abrir", "Abrir empresa", {2}),
        p("TEmpresa:Cerrar", "Cerrar empresa", {2}),
        p("TEmpresa:Crear", "Crear empresa", {2}),
        p("TEmpresa:Borrar", "Borrar empresa", {0}),
        p("TEmpresa:Compactar", "Compactar", {2}),
        p("TEmpresa:Cambiar", "Cambiar código de empresa"_ansi, {0}),
        p("TEmpresa:Config", "Configuración general"_ansi, {2}),
        p("TEmpresa:ConfigLocal", "Configuración del puesto"_ansi, {2}),
        p("TEmpresa:Usuarios", "Configuración de usuarios"_ansi, {0}),
        p("TScripts", "Ejecutar scripts", {0}),
        p("TCopiaSeg", "Copias de Seguridad", {0}),
        PermissionEntry::group("Utilidades"),
        p("RegistroDatos", "Registro de alteraciones de datos", {2}),
        p("Stocks", "Recalcular stocks", {2}),
        p("ImportarEmpresa", "Importar desde otra empresa", {2}),
        p("Consultas", "Ejecutar consultas en la BD", {0}),
        p("Notas", "Notas", {4, 4}),
        p("Gestiones", "Gestiones", {4, 4, 4, 4, 2}),
        p("Tareas", "Tareas e incidencias", {4, 4, 4, 4, 2}),
        p("Avisos", "Avisos y notificaciones", {4, 2, 2, 2, 2}),
    };
}

}  // namespace

XQZBaseModule::XQZBaseModule()
{
    cName = "QZBase";
    nVersionDB = 64;
    nVersionSGD = 2;
}

TableList XQZBaseModule::Tablas()
{
    return baseTables();
}

TableList XQZBaseModule::TablasSGD()
{
    return {{"Documentos",
             {column("Clave", "C*", 40), column("NDoc", "I*", 4), column("IdWeb", "I", 4, 0, 0), column("Tipo", "C", 4),
              column("Descrip", "C", 100), column("Labels", "I", 4, 0, 0), column("Firma", "C", 40),
              column("Miniatura", "B", 10), column("Contenido", "B", 10)},
             {}}};
}

PermissionList XQZBaseModule::Permisos()
{
    return basePermissions();
}

void XQZBaseModule::PreInitDB(TDataSource &, int)
{
    // Renames a table of old server databases; local files never had it.
}

void XQZBaseModule::InitDB(TDataSource &source, int storedVersion)
{
    if (storedVersion >= 0 && storedVersion < 2)
        source.Execute("UPDATE Config SET TpvMP6=TpvMP5, TpvMP5='Tarjeta &puntos'");
    else if (storedVersion < 24 && source.File("Sincronizar"))
        source.Execute("UPDATE Sincronizar SET LastUpdate=CURRENT_TIMESTAMP WHERE Borrado='S'");
}
