// Saving a document: header and lines in one transaction.
#include "grid/TBaseFrmDoc.h"

#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/DocumentNumbering.h"
#include "common/ErrorInfo.h"
#include "common/ErrorObject.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/NextValue.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "forms/MsgNoWait.h"
#include "forms/TToolBar.h"
#include "grid/LineNumbering.h"
#include "grid/core/GridModel.h"
#include "kit/XEdit.h"
#include "kit/XNoEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <cmath>
#include <optional>
#include <set>

namespace {

// Scans from the first record and leaves the cursor on the first one whose field equals number
// exactly. When none does, it answers false with the cursor at the end.
bool positionOn(TSQLQuery &table, int field, double number)
{
    table.GoTop();
    while (!table.Eof()) {
        if (table.FieldGet(field).number() == number)
            return true;
        table.Skip(1);
    }
    return false;
}

}  // namespace

// Returns the first key control that is an XEdit or an XNoEdit; a destroyed control fails both
// casts. When there is none it returns null, and then keyControlValue answers an empty Value and
// setKeyControlValue does nothing.
QWidget *TBaseFrmDoc::documentKeyControl() const
{
    for (const QPointer<QWidget> &control : aKeyControls)
        if (dynamic_cast<XEdit *>(control.data()) || dynamic_cast<XNoEdit *>(control.data()))
            return control;
    return nullptr;
}

Value TBaseFrmDoc::keyControlValue() const
{
    QWidget *control = documentKeyControl();
    if (auto *edit = dynamic_cast<XEdit *>(control))
        return edit->xValue();
    if (auto *box = dynamic_cast<XNoEdit *>(control))
        return box->xValue();
    return {};
}

void TBaseFrmDoc::setKeyControlValue(const Value &value)
{
    QWidget *control = documentKeyControl();
    if (auto *edit = dynamic_cast<XEdit *>(control))
        edit->SetValue(value);
    else if (auto *box = dynamic_cast<XNoEdit *>(control))
        box->SetValue(value);
}

bool TBaseFrmDoc::SaveLines(bool isNew)
{
    // No window events run while the lines are written.
    auto *local = dynamic_cast<TSQLiteDataSource *>(ODB.get());
    // The old flag is kept so that the Restore guard below puts it back when the method ends, also
    // when DoSaveLines throws.
    const bool processing = local && local->lAllowProcessMessages;
    if (local)
        local->lAllowProcessMessages = false;
    struct Restore
    {
        TSQLiteDataSource *source;
        bool processing;
        ~Restore()
        {
            if (source)
                source->lAllowProcessMessages = processing;
        }
    } restore{local, processing};
    bool renumbered = false;
    for (int g = 0; g < grids; ++g)
        if (oTableLin[size_t(g)] && grid(g))
            renumbered = DoSaveLines(g, isNew) || renumbered;
    return renumbered;
}

bool TBaseFrmDoc::DoSaveLines(int g, bool isNew)
{
    (void)isNew;
    const size_t at = size_t(g);
    if (!oTableLin[at] || oTableLin[at]->RecCount() == 0) {
        if (oTableLin[at])
            oTableLin[at]->Close();
        LoadLines(g);
    }
    TSQLQuery &table = *oTableLin[at];
    if (table.IsOpen())
        table.Refresh();
    else
        table.Open();
    const int field = nFieldNLinea[at];
    List &rows = *grid(g)->aData;

    // Lines deleted in the form since the last save are removed first, each found by its stored
    // number; numbers no longer in the table are skipped.
    for (double number : aBorrados[at])
        if (positionOn(table, field, number))
            DeleteLine(g);
    table.Refresh();

    // last becomes the highest line number in the table. stored holds every number in the table,
    // and standing holds those the grid still has as stored lines.
    double last = 0;
    std::set<double> stored;
    for (const Row &record : table.AllRows()) {
        last = std::max(last, record[size_t(field - 1)].number());
        stored.insert(record[size_t(field - 1)].number());
    }
    std::set<double> standing;
    for (const Value &row : rows)
        if (isStored(row))
            standing.insert(storedNumber(row).number());
    bool renumbered = false;
    for (const Value &row : rows) {
        // Only new lines with a negative number take part; stored lines and new ones numbered zero
        // or more are not renumbered.
        if (isStored(row) || lineNumber(row) >= 0)
            continue;
        const double number = std::fabs(lineNumber(row));
        // A line that another station added meanwhile holds this number: from here on, new
        // lines go after the last stored one.
        if (!renumbered && stored.count(number) && !standing.count(number))
            renumbered = true;
        // Example with step 10 and last 30: new lines -20 and -40, where 20 is held by another
        // station's line, become -40 and -50.
        if (renumbered) {
            last += LineWords::step;
            setLineNumber(row, -last);
        }
    }

    // Changed stored lines are rewritten from the last row back. A stored number missing from the
    // table throws.
    for (size_t i = rows.size(); i-- > 0;) {
        const Value &row = rows[i];
        if (!isStored(row) || isUnchanged(row))
            continue;
        if (!positionOn(table, field, storedNumber(row).number()))
            throw ErrorObject("DATA", 0, std::string("No se encuentra la línea "_ansi) + storedNumber(row).toString() + " del documento.",
                              "DoSaveLines");
        const double number = lineNumber(row);
        // The line number orders the stock history: a renumbered line is taken out and applied again.
        ActuStock("-", g);
        if (!table.FastEdit())
            throw ErrorObject("DATA", 0, "No se puede modificar la línea del documento."_ansi, "DoSaveLines");
        // A positive number goes through ChangeNLinea; otherwise SaveLine writes the row under the
        // number's absolute value.
        if (number > 0)
            ChangeNLinea(g, number);
        else
            SaveLine(g, *row.list(), std::fabs(number));
        table.FastUpdate();
        AfterSaveLine(g);
    }

    // New lines are added last. One that SaveLine refuses is cancelled and left out without
    // failing the save.
    for (const Value &row : rows) {
        if (isStored(row))
            continue;
        if (!table.FastAddNew())
            throw ErrorObject("DATA", 0, "No se puede añadir la línea del documento."_ansi, "DoSaveLines");
        if (!SaveLine(g, *row.list(), std::fabs(lineNumber(row)))) {
            table.FastCancel();
            continue;
        }
        table.FastUpdate();
        AfterSaveLine(g);
    }
    return renumbered;
}

bool TBaseFrmDoc::saveHeader(bool isNew, const std::string &keyTemplate, bool &deleted)
{
    if (!oTable)
        throw ErrorObject("DATA", 0, "Falta abrir la tabla del documento.", "Guardar");
    GridModel *first = grid(0);
    const bool hasRows = first && !first->aData->empty();
    // Grid 0 without rows: a new document is not saved (false), while a stored one has its header
    // deleted and the form turns new.
    if (!hasRows && !lCanBeEmpty) {
        if (isNew)
            return false;
        DeleteCab();
        lNewRecord = true;
        deleted = true;
        return true;
    }
    // Only a new document whose key holds '?' gets a computed number, and only such a number is
    // retried on a duplicate key.
    const bool numbered = isNew && keyTemplate.find('?') != std::string::npos;
    for (int attempt = 0;; ++attempt) {
        if (isNew) {
            // The period template comes from the configured document-number field when there is
            // one, else from a fixed template when the configuration has a Tienda field, else the
            // default.
            if (OEMPRESA && OEMPRESA->oConfig && !oOwner->cDocNum.empty() &&
                OEMPRESA->oConfig->FieldPos(oOwner->cDocNum) > 0)
                cPeriodo = PERDOC(keyTemplate, OEMPRESA->oConfig->FieldGet(oOwner->cDocNum).text());
            else if (OEMPRESA && OEMPRESA->oConfig && OEMPRESA->oConfig->FieldPos("Tienda") > 0)
                cPeriodo = PERDOC(keyTemplate, "#?????" "/@@");
            else
                cPeriodo = PERDOC(keyTemplate);
            const std::string key = aKeyFields.empty() ? std::string() : aKeyFields.front();
            const std::string number = NEXTVALUE(oOwner->cTable, key, keyTemplate, keyFilter(key));
            // A '?' left in the result means no number could be made: the user is told, and the
            // save fails with a shown error.
            if (number.find('?') != std::string::npos) {
                companyAlert(BaseFrmDocWords::noDocumentNumber);
                throw ErrorObject(BaseFrmWords::shownError, 0, BaseFrmDocWords::noDocumentNumber, "Guardar");
            }
            setKeyControlValue(number);
            // The computed number is checked as a typed one would be.
            if (auto *edit = dynamic_cast<XEdit *>(documentKeyControl()))
                edit->Valid();
            if (!oTable->FastAddNew())
                throw ErrorObject("DATA", 0, "No se puede añadir el documento."_ansi, "Guardar");
        } else {
            computePeriod(keyControlValue().toString());
            if (!oTable->FastEdit())
                throw ErrorObject("DATA", 0, "No se puede modificar el documento.", "Guardar");
        }
        try {
            SaveCab();
            if (oOwner->lRegistrarCambios)
                RegistrarCambios(CompararCampos());
            oTable->FastUpdate();
            lNewRecord = false;
            return true;
        } catch (const ErrorObject &error) {
            oTable->FastCancel();
            if (!isDuplicateKeyError(error.description))
                throw;
            if (!numbered) {
                if (OEMPRESA)
                    OEMPRESA->SaveLog(ERRORINFO(error, std::string(25, ' ')));
                companyAlert(BaseFrmDocWords::duplicateNumber);
                throw ErrorObject(BaseFrmWords::shownError, 0, BaseFrmDocWords::duplicateNumber, "Guardar");
            }
            if (attempt + 1 >= BaseFrmWords::keyRetries)
                throw;
        }
    }
}

bool TBaseFrmDoc::Guardar()
{
    // Without an enabled OK button nothing is saved; the answer says whether the form has no
    // unsaved changes.
    if (!oOk || !oOk->isEnabled())
        return !Modificado();
    // lSaving stops a second save from starting while one runs; the rollback below clears it on
    // every way out.
    if (lSaving)
        return false;
    if (!documentKeyControl()) {
        debugLog("ERROR: Falta el campo clave del documento !!!");
        return false;
    }
    const QScopedValueRollback<bool> saving(lSaving, true);

    size_t rowCount = 0;
    for (int g = 0; g < grids; ++g)
        if (GridModel *model = grid(g))
            rowCount += model->aData->size();
    std::optional<MsgNoWait> wait;
    if (rowCount > BaseFrmDocWords::pleaseWaitRows)
        wait.emplace(MSGNOWAIT(BaseFrmDocWords::pleaseWait, this));

    // wasNew is taken before saveHeader clears lNewRecord. It decides the log entry, the reload
    // and what the error handler restores.
    const bool wasNew = lNewRecord;
    bool saved = false, deleted = false;
    Value keyTemplate;
    protectedBlock(
        [&] {
            if (!ODB)
                throw ErrorObject("DATA", 0, "No hay ninguna empresa abierta.", "Guardar");
            ODB->BeginTrans();
            calculateAll();
            if (lNewRecord && keyControlHasFocus())
                moveFocusOn();
            // For a new document this is the key template; saveHeader replaces it with a computed
            // number when it holds '?'.
            keyTemplate = keyControlValue();
            if (!saveHeader(lNewRecord, keyTemplate.toString(), deleted)) {
                ODB->RollBackTrans();
                return;
            }
            const bool renumbered = SaveLines(wasNew);
            AfterSave();
            ODB->CommitTrans();
            saved = true;
            // After a renumbering the lines are read back from the database and recalculated. The
            // header is then written again from the recalculated form, after the transaction has
            // been committed.
            if (renumbered) {
                CargarLineas();
                ProcesaLineas();
                calculateAll();
                AfterLoad();
                if (!deleted && oTable->FastEdit()) {
                    SaveCab();
                    oTable->FastUpdate();
                }
            }
        },
        [&](const ErrorObject &error) {
            // Errors already shown to the user are not passed to raiseToHandler again.
            if (error.subsystem != BaseFrmWords::shownError)
                raiseToHandler(error);
            if (ODB)
                silentBlock([] { ODB->RollBackTrans(); });
            if (OEMPRESA)
                OEMPRESA->SaveLog("---", oOwner->cName, BaseFrmDocWords::saveFailed);
            for (auto &table : oTableLin)
                if (table)
                    table->FastCancel();
            // Nothing was written: the document is as before the save, still to be saved.
            if (wasNew) {
                lNewRecord = true;
                // The key control gets its template back, so the next try computes the number
                // again.
                setKeyControlValue(keyTemplate);
            }
        });
    if (saved) {
        SaveDatosOnline(wasNew, deleted);
        lModificado = false;
        markAllSaved();
        Validar();
        if (auto *edit = dynamic_cast<XEdit *>(QApplication::focusWidget()); edit && isAncestorOf(edit)) {
            QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(edit, &focusIn);
        }
        if (OEMPRESA)
            OEMPRESA->SaveLog(wasNew ? "New" : "Upd", oOwner->cName, joinedKeys());
        nModalResult = 1;
    }
    // The recovery copy is rewritten from the form whether or not the save succeeded.
    TempSaveAll();
    // A new document that was saved with lines is loaded again by its new key.
    if (saved && wasNew && !deleted && oTable && (grid(0) && !grid(0)->aData->empty())) {
        Load({keyControlValue()});
        AfterLoad();
    }
    return saved;
}
