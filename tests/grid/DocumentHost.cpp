/*
 * Builds the test company database and two host forms for the tests to drive. With create set,
 * HostDatabase adds the retail schema, document headers, customers, the log and the change
 * register, and seeds store A and three articles. Each form takes its table, key column and
 * change-register settings from a TBaseFrmOwner made by makeOwner. It lays labelled edits over a
 * page that fills the client area and opens an empty query so New has a dataset; Nuevo and Load
 * swap in fresh queries and fill the edits, and Save, SaveCab and SaveLine copy them back. The
 * EntryForm helpers change the grid's aData rows directly, then raise the grid's save or delete
 * event as its editing would.
 */
#include "DocumentHost.h"

#include "tests/support/RetailSchema.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "forms/TEdit.h"
#include "grid/LineNumbering.h"
#include "grid/TEditBrowse.h"
#include "kit/Layout.h"
#include "stock/StockTypes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <cmath>

HostDatabase::HostDatabase(const std::string &file, bool create) : TestCompanyDatabase(file)
{
    // With create false the file's tables already exist, and SQLite's plain CREATE TABLE would
    // fail on them.
    if (create)
        makeTables();
}

void HostDatabase::makeTables()
{
    createRetailSchema(*m_db);
    // Tiendas, Articulos and Lineas come from createRetailSchema; this script only inserts into
    // the first two, and EntryForm reads and writes Lineas.
    m_db->Execute("CREATE TABLE Documentos(Tipo TEXT NOT NULL, Numero TEXT NOT NULL, Fecha DATE, Tienda TEXT NOT NULL "
                  "DEFAULT '', Periodo TEXT NOT NULL DEFAULT '', Notas TEXT NOT NULL DEFAULT '', PRIMARY KEY(Tipo, Numero));"
                  "CREATE TABLE Clientes(Codigo TEXT PRIMARY KEY, Nombre TEXT NOT NULL DEFAULT '', "
                  "Telefono TEXT NOT NULL DEFAULT '');"
                  "CREATE TABLE Logging(N INTEGER PRIMARY KEY AUTOINCREMENT, Fecha, Op, Tabla, Reg, Info, Proc);"
                  "CREATE TABLE RegistroDatos(Fecha, Tienda, Usuario, Dispositivo, Origen, Op, Tabla, Registro, Info);"
                  "INSERT INTO Tiendas(Codigo) VALUES('A');"
                  "INSERT INTO Articulos(Codigo,Costo,PMC) VALUES('ART1',2,2),('ART2',3,3),('ART3',5,5);");
}

// --- Customer record -------------------------------------------------------------------------

std::shared_ptr<TBaseFrmOwner> CustomerForm::makeOwner()
{
    auto owner = std::make_shared<TBaseFrmOwner>();
    owner->cName = "Clientes";
    owner->cTable = "Clientes";
    owner->cField = "Codigo";
    // These two settings are what the tests expect to write RegistroDatos rows under Clientes.
    owner->lRegistrarCambios = true;
    owner->cRegistroDatos = "Clientes";
    return owner;
}

namespace {

// The page that fills the client area under the toolbar, behind the fields placed later;
// the record form puts its status bar under it.
void addPage(QWidget *client)
{
    setAlign(new QWidget(client), alCLIENT);
}

TEdit *labelledEdit(QWidget *parent, const char *name, const std::string &label, int y, int width)
{
    auto *caption = new QLabel(toQt(label), parent);
    // The caption sits 3 pixels lower than the 24-pixel edit at x 104, so their texts line up.
    caption->setGeometry(12, y + 3, 90, 20);
    auto *edit = new TEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(104, y, width, 24);
    return edit;
}

}  // namespace

CustomerForm::CustomerForm(QWidget *parent) : TBaseFrm(makeOwner(), parent)
{
    cClassName = "TClienteFrm";
    // Size and buttons are set before Create, and the fields are added into client() only after
    // it.
    nClientWidth = 420;
    nClientHeight = 150;
    lMaxButton = lMinButton = false;
    setCaption("Cliente");
    Create();
    addPage(client());
    oCodigo = labelledEdit(client(), "oCodigo", "Código"_ansi, 50, 100);
    oNombre = labelledEdit(client(), "oNombre", "Nombre", 80, 290);
    oTelefono = labelledEdit(client(), "oTelefono", "Teléfono"_ansi, 110, 150);
    cKeyField = "Codigo";
    // WHERE 0 gives the table's columns with no rows, so New has a dataset to fill.
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Clientes WHERE 0", Params{}, "Clientes");
    oTable->Open();
    // New runs last because Nuevo writes into the edits made above.
    New();
}

void CustomerForm::Nuevo(const List &)
{
    lNewRecord = true;
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Clientes WHERE 0", Params{}, "Clientes");
    oTable->Open();
    oCodigo->SetValue("CL????");
    oNombre->SetValue("");
    oTelefono->SetValue("");
    // Reset after the edits are filled, so a blank record starts unmodified and Validar disables
    // OK.
    lModificado = false;
    Validar();
}

void CustomerForm::Load(const List &args)
{
    // With no argument the shown code is reloaded.
    const Value code = args.empty() ? Value(oCodigo->xValue()) : args.front();
    // A code not in Clientes leaves the query with no row; the failed-open test relies on that.
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Clientes WHERE Codigo=?", Params{code}, "Clientes");
    oTable->Open();
    oCodigo->SetValue(oTable->FieldGet("Codigo"));
    oNombre->SetValue(oTable->FieldGet("Nombre"));
    oTelefono->SetValue(oTable->FieldGet("Telefono"));
}

void CustomerForm::Save()
{
    // Only copies the edits into the dataset's fields; the write is left to the caller.
    oTable->FieldPut("Codigo", oCodigo->xValue());
    oTable->FieldPut("Nombre", oNombre->xValue());
    oTable->FieldPut("Telefono", oTelefono->xValue());
}

void CustomerForm::Validar()
{
    // OK is enabled only while the record has unsaved changes.
    if (oOk)
        oOk->setEnabled(Modificado());
}

// --- Warehouse entry --------------------------------------------------------------------------

std::shared_ptr<TBaseFrmOwner> EntryForm::makeOwner()
{
    auto owner = std::make_shared<TBaseFrmOwner>();
    owner->cName = "Entradas";
    owner->cTable = "Documentos";
    owner->cField = "Numero";
    owner->cFilter = "Tipo='EN'";
    owner->lRegistrarCambios = true;
    owner->cRegistroDatos = "Entradas";
    return owner;
}

// One fixed date goes to the header and to every line.
EntryForm::EntryForm(QWidget *parent) : TBaseFrmDoc(makeOwner(), parent), dFecha(makeDate(2024, 3, 1))
{
    cClassName = "TEntradaFrm";
    cRecoveryClass = className;
    nClientWidth = 560;
    nClientHeight = 330;
    lMaxButton = lMinButton = false;
    setCaption("Entrada de almacén"_ansi);
    Create();
    addPage(client());
    oNumero = labelledEdit(client(), "oNumero", "Número"_ansi, 50, 100);
    oTienda = labelledEdit(client(), "oTienda", "Tienda", 80, 60);
    auto *notesCaption = new QLabel("Notas", client());
    notesCaption->setGeometry(260, 53, 50, 20);
    oNotas = new QPlainTextEdit(client());
    oNotas->setGeometry(310, 50, 240, 54);
    oGrid = new TEditBrowse(client());
    oGrid->setGeometry(10, 112, 540, 196);
    oGrid->AddCol(Value("Articulo"), "", Value("Artículo"_ansi), 200);
    oGrid->AddCol(Value("Cantidad"), "@E 9,999.99", Value("Cantidad"), 110, XEditBrwCol::taRIGHT);
    oGrid->AddCol(Value("Neto"), "@E 99,999.99", Value("Importe"), 120, XEditBrwCol::taRIGHT);
    // A new row's cells start with values of their types, so the editors know numbers.
    oGrid->aColumns[0]->uDefaultValue = Value("");
    oGrid->aColumns[1]->uDefaultValue = Value(0);
    oGrid->aColumns[2]->uDefaultValue = Value(0);
    oGrid->Create();
    // The same grid also serves as oLineas.
    oLineas = oGrid;
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Documentos WHERE 0", Params{}, "Documentos");
    oTable->Open();
    New();
}

std::string EntryForm::number() const
{
    return oNumero->xValue().text();
}

void EntryForm::Nuevo(const List &)
{
    lNewRecord = true;
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Documentos WHERE 0", Params{}, "Documentos");
    oTable->Open();
    oNumero->SetValue("EN????");
    oTienda->SetValue("A");
    oNotas->clear();
    lModificado = false;
}

void EntryForm::Load(const List &args)
{
    const Value key = args.empty() ? Value(number()) : args.front();
    oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Documentos WHERE Tipo='EN' AND Numero=?", Params{key},
                                         "Documentos");
    oTable->Open();
    // A number not yet stored makes the record new, so saving it inserts rather than updates.
    lNewRecord = oTable->RecCount() == 0;
    oNumero->SetValue(oTable->FieldGet("Numero"));
    oTienda->SetValue(oTable->FieldGet("Tienda"));
    oNotas->setPlainText(toQt(oTable->FieldGet("Notas").text()));
}

void EntryForm::LoadLines(int g)
{
    // Only grid 0 exists; any other index is ignored.
    if (g != 0)
        return;
    oTableLin[0] = std::make_shared<TSQLQuery>(
        *ODB, "SELECT * FROM Lineas WHERE Tipo='EN' AND Numero=? ORDER BY NLinea", Params{number()}, "Lineas");
    oTableLin[0]->Open();
}

void EntryForm::SaveCab()
{
    // Tipo is always EN, the value in the owner's cFilter.
    oTable->FieldPut("Tipo", "EN");
    oTable->FieldPut("Numero", number());
    oTable->FieldPut("Fecha", dFecha);
    oTable->FieldPut("Tienda", oTienda->xValue());
    oTable->FieldPut("Periodo", cPeriodo);
    oTable->FieldPut("Notas", fromQt(oNotas->toPlainText()));
}

bool EntryForm::SaveLine(int, const List &row, double lineNo)
{
    TSQLQuery &line = *oTableLin[0];
    line.FieldPut("Tipo", "EN");
    line.FieldPut("Numero", number());
    line.FieldPut("NLinea", lineNo);
    line.FieldPut("Fecha", dFecha);
    line.FieldPut("CV", StockTypes::purchaseOrSale("EN"));
    line.FieldPut("Tienda", oTienda->xValue());
    // Each row holds two entries ahead of the three grid cells, so article, quantity and net are
    // at 2, 3 and 4. The save always succeeds.
    line.FieldPut("Articulo", row.at(2));
    line.FieldPut("Cantidad", row.at(3));
    line.FieldPut("Neto", row.at(4));
    return true;
}

void EntryForm::Validar()
{
    if (oOk)
        oOk->setEnabled(Modificado());
}

void EntryForm::appendLine(const std::string &article, double quantity, double net)
{
    // A new row has the same shape SaveLine reads. LineasSaved gets 1 for an appended row, 2 for
    // an inserted one and 0 for a changed one.
    oGrid->aData->emplace_back(List{Value(0), Value(), Value(article), Value(quantity), Value(net)});
    oGrid->Reload();
    // DataIndex is 1-based, so the size is the last row, the one just appended.
    oGrid->GoTo(DataIndex(long(oGrid->aData->size())));
    LineasSaved(*oGrid, 1);
}

void EntryForm::insertLine(size_t before, const std::string &article, double quantity, double net)
{
    // before is 1-based: before 1 inserts at the front of aData.
    oGrid->aData->insert(oGrid->aData->begin() + long(before - 1),
                         Value(List{Value(0), Value(), Value(article), Value(quantity), Value(net)}));
    oGrid->Reload();
    oGrid->GoTo(DataIndex(long(before)));
    LineasSaved(*oGrid, 2);
}

void EntryForm::changeLine(size_t row, double quantity, double net)
{
    // The cells are written through the row's own list, so the grid row changes in place before
    // the save event.
    const auto cells = (*oGrid->aData)[row - 1].list();
    (*cells)[3] = quantity;
    (*cells)[4] = net;
    oGrid->GoTo(DataIndex(long(row)));
    LineasSaved(*oGrid, 0);
}

void EntryForm::deleteLine(size_t row)
{
    // LineasDelete gets no row number, so the row to delete is made current first; Reload then
    // shows the shorter data.
    oGrid->GoTo(DataIndex(long(row)));
    LineasDelete(*oGrid, true);
    oGrid->Reload();
}

std::string EntryForm::numbers() const
{
    std::string text;
    // Lists each row as current/stored, with "-" for a row not yet stored, e.g. "1/1 2/-".
    for (const Value &row : *oGrid->aData)
        text += (text.empty() ? "" : " ") + numberToText(lineNumber(row)) + "/" +
                (isStored(row) ? numberToText(storedNumber(row).number()) : std::string("-"));
    return text;
}
