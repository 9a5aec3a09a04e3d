/*
 * Keeps a document's lines in memory while they are edited and loads them from the line datasets.
 * Grid events renumber the saved row, copy it into the recovery store, and then recompute the
 * totals. Loading runs Load, CargarLineas and ProcesaLineas in that order. ProcesaLineas maps each
 * grid column to a field of its dataset, finds the line-number field through the statement's ORDER
 * BY, and keeps a separate copy of the rows in aOriginal. A line counts as changed when its line
 * number is negative. Deleted stored lines are remembered in aBorrados. New must run before any
 * grid event, since it binds the grids' callbacks.
 */
#include "grid/TBaseFrmDoc.h"

#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "forms/DesktopMessages.h"
#include "forms/PeekMessage.h"
#include "grid/LineNumbering.h"
#include "grid/LineSummary.h"
#include "grid/XEditBrowse.h"
#include "stock/StockEngine.h"

#include <QCloseEvent>
#include <cmath>

namespace {

// Returns the text after the last dot, so "l.NLinea" gives "NLinea"; a name without a dot comes
// back unchanged.
std::string fieldNameOnly(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// The position of a field by name, or for a qualified name by its full name ignoring case.
int findField(const TSQLQuery &table, const std::string &name)
{
    // Positions are 1-based and 0 means not found. A qualified name is first matched whole against
    // AFields, ignoring case, and then falls back to its bare field name.
    if (name.find('.') == std::string::npos)
        return table.FieldPos(name);
    const ColumnNames &fields = table.AFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (UPPER(fields[i]) == UPPER(name))
            return int(i + 1);
    return table.FieldPos(fieldNameOnly(name));
}

// The ordering of a dataset's statement ("" when it has none).
std::string orderOf(const TSQLQuery &table)
{
    // The position is found in the upper-cased copy, so ORDER BY matches in any case, but the text
    // is cut from the original statement. rfind takes the last ORDER BY, and the 8 skips the words
    // themselves.
    const std::string upper = UPPER(table.cSql);
    const size_t at = upper.rfind("ORDER BY");
    return at == std::string::npos ? std::string() : table.cSql.substr(at + 8);
}

}  // namespace

TBaseFrmDoc::TBaseFrmDoc(std::shared_ptr<TBaseFrmOwner> owner, QWidget *parent) : TBaseFrm(std::move(owner), parent)
{
    cClassName = "TBaseFrmDoc";
}

TBaseFrmDoc::~TBaseFrmDoc()
{
    // The recovery copy is removed here too, not only in closeEvent.
    silentBlock([this] { TempDelete(); });
}

void TBaseFrmDoc::New()
{
    TBaseFrm::New();
    // A grid slot with no widget is skipped. OnChange only refreshes the status and returns an
    // empty Value.
    for (int g = 0; g < grids; ++g) {
        GridModel *lines = grid(g);
        if (!lines)
            continue;
        lines->OnSaved = [this](GridModel &model, int mode) { return LineasSaved(model, mode); };
        lines->OnDelete = [this](GridModel &model) { return LineasDelete(model); };
        lines->OnChange = [this](GridModel &model) {
            LineasChange(model);
            return Value();
        };
    }
}

GridModel *TBaseFrmDoc::grid(int g) const
{
    // Index 0 is oLineas, 1 is oLineas2 and any other index is oLineas3. The dynamic_cast yields
    // null when the widget is gone or is not a GridModel.
    const QPointer<QWidget> &widget = g == 0 ? oLineas : g == 1 ? oLineas2 : oLineas3;
    return dynamic_cast<GridModel *>(widget.data());
}

int TBaseFrmDoc::gridIndex(const GridModel &model) const
{
    // A model that belongs to no grid is treated as grid 0.
    for (int g = 0; g < grids; ++g)
        if (grid(g) == &model)
            return g;
    return 0;
}

void TBaseFrmDoc::calculateAll()
{
    for (int g = 0; g < grids; ++g)
        CalculaTotales(g);
}

// --- Grid events -------------------------------------------------------------------------------

Value TBaseFrmDoc::LineasSaved(GridModel &model, int mode)
{
    const int g = gridIndex(model);
    List &rows = *model.aData;
    // A negative current row is clamped to 0 and fails the range check. Nothing is then stored,
    // but stock, totals and validation still run.
    const size_t row = size_t(std::max(0L, model.nRow().n));
    if (row >= 1 && row <= rows.size()) {
        const Value &current = rows[row - 1];
        if (mode == 0) {
            // For a changed row, the number keeps its magnitude and becomes negative, which marks
            // the row changed.
            setLineNumber(current, -std::fabs(lineNumber(current)));
            TempSaveLin(g, row);
        } else if (mode == 1) {
            // An appended row gets the previous row's magnitude plus the step, negated. The first
            // row therefore gets minus the step.
            const double previous = row == 1 ? 0 : std::fabs(lineNumber(rows[row - 2]));
            setLineNumber(current, -(previous + LineWords::step));
            TempSaveLin(g, row);
        } else if (mode == 2) {
            // The store opens the place first, so the rows that numbering writes land where they are.
            TempInsertLin(g, row);
            // A lone row takes the step directly. Otherwise the number is set to 0 and left to
            // Renumerar, which saves every row it numbers into the store.
            if (rows.size() == 1) {
                setLineNumber(current, -LineWords::step);
                TempSaveLin(g, row);
            } else {
                setLineNumber(current, 0);
                Renumerar(g, row);
            }
        }
    }
    CheckStock(model);
    calculateAll();
    Validar();
    return 2;
}

Value TBaseFrmDoc::LineasDelete(GridModel &model, bool noAsk)
{
    const long row = model.nRow().n;
    // An out-of-range current row returns false without asking; the result is false in every case.
    if (row < 1 || size_t(row) > model.aData->size())
        return false;
    if (noAsk || MSGNOYES(BaseFrmDocWords::deleteQuestion)) {
        LineasDeleteRow(model);
        calculateAll();
        Validar();
    }
    return false;
}

void TBaseFrmDoc::LineasDeleteRow(GridModel &model)
{
    const int g = gridIndex(model);
    List &rows = *model.aData;
    const size_t row = size_t(model.nRow().n);
    if (row < 1 || row > rows.size())
        return;
    // A row with a stored number is queued in aBorrados so the save can delete it; a row never
    // stored passes 0 to the store.
    const Value stored = storedNumber(rows[row - 1]);
    if (!stored.isNil()) {
        TempDeleteLin(g, row, stored.number());
        aBorrados[size_t(g)].push_back(stored.number());
    } else {
        TempDeleteLin(g, row, 0);
    }
    // The row leaves the list only after the store was told its position.
    rows.erase(rows.begin() + long(row - 1));
}

void TBaseFrmDoc::LineasChange(GridModel &)
{
    SetStatus();
}

void TBaseFrmDoc::GotoLinea(double code)
{
    if (code == 0)
        return;
    // The code carries the grid. Above 1000000000 means the third grid with that offset removed;
    // negative means the second grid. For example, 1000000025 and -25 both seek number 25, in
    // grids 2 and 1.
    const int g = code > 1000000000 ? 2 : code < 0 ? 1 : 0;
    const double number = code > 1000000000 ? code - 1000000000 : std::fabs(code);
    GridModel *model = grid(g);
    if (!model)
        return;
    // The first row with that stored number becomes current (1-based); no match leaves the
    // position unchanged.
    for (size_t i = 0; i < model->aData->size(); ++i)
        if (storedNumber((*model->aData)[i]).number() == number) {
            model->GoTo(DataIndex(long(i + 1)));
            return;
        }
}

// --- Steps -------------------------------------------------------------------------------------

void TBaseFrmDoc::DeleteCab()
{
    if (oTable)
        oTable->FastDelete();
}

void TBaseFrmDoc::DeleteLine(int g)
{
    // The stock is reversed while the record's fields are still readable, before the owner deletes
    // it.
    ActuStock("-", g);
    oOwner->DeleteLine(*oTableLin[size_t(g)], true);
}

void TBaseFrmDoc::ChangeNLinea(int g, double number)
{
    oTableLin[size_t(g)]->FieldPut(nFieldNLinea[size_t(g)], number);
}

void TBaseFrmDoc::ActuStock(const std::string &sign, int g)
{
    const TSQLQuery &line = *oTableLin[size_t(g)];
    // Fecha may arrive as a date or as SQL text, which sqlToDate converts.
    ACTUSTOCK(sign, line.FieldGet("Tienda").text(), line.FieldGet("Articulo").text(),
              line.FieldGet("Variacion").text(), line.FieldGet("Cantidad").number(), line.FieldGet("Neto").number(),
              line.FieldGet("Fecha").isDate() ? line.FieldGet("Fecha").date() : sqlToDate(line.FieldGet("Fecha").text()),
              line.FieldGet("Hora").text(), line.FieldGet("Tipo").text(), line.FieldGet("Numero").text(),
              line.FieldGet("NLinea").number(), line.FieldGet("ATienda").text());
}

// --- Document ----------------------------------------------------------------------------------

bool TBaseFrmDoc::Modificado() const
{
    // The document is modified by the flag, by any queued deletion, or by any row not unchanged.
    if (lModificado)
        return true;
    for (int g = 0; g < grids; ++g) {
        if (!aBorrados[size_t(g)].empty())
            return true;
        if (GridModel *model = grid(g))
            for (const Value &row : *model->aData)
                if (!isUnchanged(row))
                    return true;
    }
    return false;
}

void TBaseFrmDoc::markAllChanged()
{
    for (int g = 0; g < grids; ++g)
        if (GridModel *model = grid(g))
            for (const Value &row : *model->aData)
                setLineNumber(row, -std::fabs(lineNumber(row)));
}

void TBaseFrmDoc::markAllSaved()
{
    for (int g = 0; g < grids; ++g) {
        aBorrados[size_t(g)].clear();
        GridModel *model = grid(g);
        if (!model)
            continue;
        // The line number becomes positive in both the row's number and cell 1. aOriginal then
        // gets separate copies, so later edits to the grid rows do not reach it.
        List copy;
        for (const Value &row : *model->aData) {
            const double number = std::fabs(lineNumber(row));
            setLineNumber(row, number);
            if (auto cells = row.list())
                (*cells)[1] = number;
            copy.emplace_back(std::make_shared<List>(*row.list()));
        }
        aOriginal[size_t(g)] = std::move(copy);
    }
}

void TBaseFrmDoc::SetModificado()
{
    // Access is granted when there is no company object or it allows "M". The first change sets
    // the flag, marks every row changed and copies the whole document; later changes copy only the
    // header. Without access nothing is copied.
    const bool granted = !OEMPRESA || OEMPRESA->Acceder(oOwner->cName, "M");
    if (granted && !Modificado()) {
        lModificado = true;
        markAllChanged();
        TempSaveAll();
    } else if (granted) {
        // A later change of the header reaches the copy too, not only the first one.
        TempSaveCab();
    }
    TBaseFrm::SetModificado();
}

void TBaseFrmDoc::NewRecord(const List &args)
{
    // Needs both a header table and a window; the fresh document is copied to the store once its
    // lines and totals exist.
    if (!oTable || !hasWindow())
        return;
    Nuevo(args);
    CargarLineas();
    ProcesaLineas();
    calculateAll();
    TempSaveAll();
    PEEKMESSAGE(this, true);
}

void TBaseFrmDoc::LoadRecord(const List &args)
{
    Load(args);
    CargarLineas();
    ProcesaLineas();
    calculateAll();
    AfterLoad();
    PEEKMESSAGE(this, true);
    Validar();
    // The store copy is made once per form and never while m_restoring is set.
    if (!m_tempCopied && !m_restoring) {
        m_tempCopied = true;
        TempSaveAll();
    }
    // Without "M" access the form's controls are made non-editable after loading.
    if (OEMPRESA && !OEMPRESA->Acceder(oOwner->cName, "M"))
        NoEditar(formControls());
    CheckTasks();
    CheckNotas();
}

void TBaseFrmDoc::CargarLineas()
{
    for (int g = 0; g < grids; ++g) {
        // Each line table is closed so LoadLines opens it again for this document.
        if (oTableLin[size_t(g)])
            oTableLin[size_t(g)]->Close();
        LoadLines(g);
    }
}

void TBaseFrmDoc::ProcesaLineas()
{
    for (int g = 0; g < grids; ++g)
        if (oTableLin[size_t(g)] && grid(g))
            DoProcesaLineas(g);
}

bool TBaseFrmDoc::DoProcesaLineas(int g)
{
    // Every failure below is only logged and returns false, leaving the grid's data as it was.
    const std::string prefix = "*** " + cClassName + ": ";
    TSQLQuery *table = oTableLin[size_t(g)].get();
    GridModel *model = grid(g);
    if (!table || !model) {
        debugLog(prefix + "Falta abrir la tabla de lineas ***");
        return false;
    }
    if (!table->IsOpen())
        table->Open();
    const std::string order = orderOf(*table);
    if (order.empty()) {
        debugLog(prefix + "Falta 'ORDER BY' en la tabla de lineas ***");
        return false;
    }
    // Takes the first ORDER BY term up to a comma, then up to a space, which drops ASC or DESC.
    // For example, " l.NLinea DESC, x" gives "l.NLinea".
    std::string orderField = ALLTRIM(order.substr(0, order.find(',')));
    orderField = orderField.substr(0, orderField.find(' '));
    const int position = findField(*table, orderField);
    if (position == 0) {
        debugLog(prefix + "No se encuentra el campo 'NLinea' en la tabla de lineas ***");
        return false;
    }
    nFieldNLinea[size_t(g)] = position;
    // Each grid row takes its cells from these 1-based field positions in order. The first two
    // cells both hold the line number. A column's nArrayCol is its place in map, so the first
    // mapped column gets 3. Unmatched columns are skipped with their nArrayCol untouched.
    std::vector<int> map{position, position};
    for (int c = 1; c <= int(model->aColumns.size()); ++c) {
        XEditBrwCol &column = *model->aColumns[size_t(c - 1)];
        if (!column.cField.isText() || column.cField.text().empty()) {
            debugLog(prefix + "La columna " + std::to_string(c) + " del browse no tiene indicado el campo ***");
            continue;
        }
        const int field = findField(*table, column.cField.text());
        if (field == 0) {
            debugLog(prefix + "No se encuentra el campo '" + column.cField.text() + "' de la columna " +
                     std::to_string(c) + " del browse ***");
            continue;
        }
        map.push_back(field);
        column.nArrayCol = int(map.size());
    }
    model->nArrayCols = int(map.size());
    auto rows = std::make_shared<List>();
    List original;
    // Every record becomes a grid row, and aOriginal gets its own copy of each.
    for (const Row &record : table->AllRows()) {
        List row;
        for (int field : map)
            row.push_back(record[size_t(field - 1)]);
        original.emplace_back(std::make_shared<List>(row));
        rows->emplace_back(std::make_shared<List>(std::move(row)));
    }
    aOriginal[size_t(g)] = std::move(original);
    model->SetData(rows);
    model->Reload();
    return true;
}

void TBaseFrmDoc::Renumerar(int g, size_t row, bool temp)
{
    GridModel *model = grid(g);
    if (!model)
        return;
    ::Renumerar(*model->aData, row, [&](size_t numbered) {
        if (temp)
            TempSaveLin(g, numbered);
    });
}

std::string TBaseFrmDoc::ResumenLineas(int g, const std::string &title)
{
    GridModel *model = grid(g);
    if (!model)
        return {};
    std::vector<SummaryColumn> columns;
    for (const auto &column : model->aColumns) {
        // The summary uses only visible, editable, mapped columns that have a field and a title.
        if (!column->lVisible || !column->isEditable() || column->nArrayCol <= 0 || !column->cField.isText() ||
            column->cField.text().empty() || column->LastTitleLine().empty())
            continue;
        columns.push_back({column->nArrayCol, column->LastTitleLine()});
    }
    return lineSummary(*model->aData, aOriginal[size_t(g)], aBorrados[size_t(g)], columns, title);
}

void TBaseFrmDoc::CheckLines()
{
    // The in-memory rows are kept, the lines are reloaded from the datasets, and the kept rows are
    // appended again. Totals are recomputed even for a grid with no widget.
    std::array<List, grids> kept;
    for (int g = 0; g < grids; ++g)
        if (GridModel *model = grid(g))
            kept[size_t(g)] = _SAVELINES(*model->aData);
    CargarLineas();
    ProcesaLineas();
    for (int g = grids - 1; g >= 0; --g) {
        if (grid(g))
            _RESTORELINES(*this, g, kept[size_t(g)]);
        CalculaTotales(g);
    }
}

void _RESTORELINES(TBaseFrmDoc &form, int g, const List &rows)
{
    GridModel *model = form.grid(g);
    if (!model)
        return;
    // The reloaded rows are all marked changed. Each kept row is then appended and numbered as the
    // last row, and each numbering writes to the store.
    for (const Value &row : *model->aData)
        setLineNumber(row, -std::fabs(lineNumber(row)));
    for (const Value &row : rows) {
        model->aData->push_back(row);
        form.Renumerar(g, model->aData->size());
    }
    model->Reload();
}

bool TBaseFrmDoc::WMClose()
{
    return TBaseFrm::WMClose();
}

void TBaseFrmDoc::closeEvent(QCloseEvent *event)
{
    TBaseFrm::closeEvent(event);
    // The recovery copy is removed only when the close is accepted; a refused close keeps it.
    if (event->isAccepted())
        silentBlock([this] { TempDelete(); });
}
