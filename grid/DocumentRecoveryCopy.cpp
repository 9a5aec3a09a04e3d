// The document form's copy in the recovery store: its header, the rows of its grids and the
// stored lines deleted since the last save, rewritten as they change.
#include "grid/TBaseFrmDoc.h"

#include "common/ErrorObject.h"
#include "common/HexText.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "data/RecoveryFile.h"
#include "data/RecoveryValues.h"
#include "data/SQLiteDataSource.h"
#include "forms/FormFields.h"
#include "grid/LineNumbering.h"
#include "grid/core/GridModel.h"

#include <cmath>

namespace {

// Name endings by grid index: grid 0 uses the bare table and column names, and grids 1 and 2 add
// "2" and "3", so g must lie in 0..2.
const char *const suffixes[] = {"", "2", "3"};

std::string linesTable(int g)
{
    return std::string(RecoveryWords::linesTable) + suffixes[g];
}

std::string deletedColumn(int g)
{
    return std::string("Borrados") + suffixes[g];
}

// Each number is followed by one space, so {3, 7} gives "3 7 " when numberToText writes them bare.
// TempDeleteLin appends in the same form, so both kinds of text can be joined in the column.
std::string numberList(const std::vector<double> &numbers)
{
    std::string text;
    for (double number : numbers)
        text += numberToText(number) + " ";
    return text;
}

// Splits on single spaces and skips empty pieces, so "3 7 " and "3  7" both give {3, 7} and empty
// text gives none. Each piece is parsed with atof.
std::vector<double> numbersOf(const std::string &text)
{
    std::vector<double> numbers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            numbers.push_back(std::atof(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return numbers;
}

// With three value columns this reads INSERT OR REPLACE INTO <table>(Doc,Fila,C1,C2,C3)
// VALUES(?,?,?,?,?). The caller binds the document, the 1-based row and one value per column.
std::string insertLineSql(int g)
{
    std::string columns = "Doc,Fila", marks = "?,?";
    for (int c = 1; c <= RecoveryWords::valueColumns; ++c) {
        columns += ",C" + std::to_string(c);
        marks += ",?";
    }
    return "INSERT OR REPLACE INTO " + linesTable(g) + "(" + columns + ") VALUES(" + marks + ")";
}

}  // namespace

// Opens the store on first use and, once per document, inserts its record and takes the row id as
// nTempDoc. An empty store path or a failed open leaves oDbTemp empty and answers false.
// TempSaveCab, called here, finds oDbTemp already set and so does not come back into this method.
bool TBaseFrmDoc::TempCreate()
{
    if (!oDbTemp) {
        const std::string path = DB_TEMP(false);
        if (path.empty())
            return false;
        const bool opened = silentBlock([&] { oDbTemp = openRecoveryStore(path); });
        if (!opened || !oDbTemp) {
            oDbTemp.reset();
            return false;
        }
    }
    if (nTempDoc.isNil()) {
        oDbTemp->Execute(std::string("INSERT INTO ") + RecoveryWords::documentsTable + "(Clase) VALUES(?)",
                         {cRecoveryClass});
        nTempDoc = double(oDbTemp->LastInsertRowId());
        TempSaveCab();
    }
    return true;
}

// Whether or not the deletes succeed, the store is disconnected and nTempDoc cleared, so the next
// TempCreate reopens the store and inserts a new document record.
void TBaseFrmDoc::TempDelete()
{
    if (!oDbTemp)
        return;
    silentBlock([&] {
        if (!nTempDoc.isNil()) {
            oDbTemp->Execute(std::string("DELETE FROM ") + RecoveryWords::documentsTable + " WHERE Id=?", {nTempDoc});
            for (int g = 0; g < grids; ++g)
                oDbTemp->Execute("DELETE FROM " + linesTable(g) + " WHERE Doc=?", {nTempDoc});
        }
    });
    oDbTemp->Disconnect();
    oDbTemp.reset();
    nTempDoc = Value();
}

void TBaseFrmDoc::TempSaveCab()
{
    if (!oDbTemp && !TempCreate())
        return;
    // A new record stores no keys; TempRestore reads an empty first key as a new document.
    List keys;
    if (!lNewRecord)
        keys = KeyValues();
    Params params{cRecoveryClass};
    // Key columns past the form's keys get empty strings, and keys past keyColumns are dropped.
    for (int k = 0; k < RecoveryWords::keyColumns; ++k)
        params.push_back(size_t(k) < keys.size() ? Value(TOSTR(keys[size_t(k)])) : Value(std::string()));
    params.push_back(toHexText(GETCAMPOS(formControls())));
    std::string sets = "Clase=?";
    for (int k = 1; k <= RecoveryWords::keyColumns; ++k)
        sets += ",Clave" + std::to_string(k) + "=?";
    sets += ",Campos=?";
    // The deleted lines go with the header: a number kept from before the last save could
    // name a line added since.
    for (int g = 0; g < grids; ++g) {
        sets += "," + deletedColumn(g) + "=?";
        params.push_back(numberList(aBorrados[size_t(g)]));
    }
    // The document id goes last, after the values in the order of the SET list, to bind the WHERE.
    params.push_back(nTempDoc);
    oDbTemp->Execute(std::string("UPDATE ") + RecoveryWords::documentsTable + " SET " + sets + " WHERE Id=?", params);
}

void TBaseFrmDoc::TempSaveLin(int g, size_t row)
{
    GridModel *model = grid(g);
    // Row is 1-based: 0, or a row past the grid's end, writes nothing.
    if (!model || row < 1 || row > model->aData->size() || !TempCreate())
        return;
    silentBlock([&] {
        const Value &cells = (*model->aData)[row - 1];
        Params params{nTempDoc, double(row)};
        // Cells past valueColumns are not stored; columns the row lacks get the empty-cell marker.
        for (int c = 0; c < RecoveryWords::valueColumns; ++c)
            params.push_back(size_t(c) < cells.size() ? encodeRecoveryValue(cells.at(size_t(c)))
                                                      : std::string(RecoveryValueWords::emptyCell));
        oDbTemp->Execute(insertLineSql(g), params);
    });
}

void TBaseFrmDoc::TempInsertLin(int g, size_t row)
{
    if (!TempCreate())
        return;
    silentBlock([&] {
        oDbTemp->BeginTrans();
        // Shifts the rows from row on up by one through negative numbers, so no moved row takes a
        // Fila that an unmoved one still holds. With rows 1, 2, 3 and row 2, rows 2 and 3 become
        // -3 and -4, then 3 and 4, leaving 2 free for the new row.
        oDbTemp->Execute("UPDATE " + linesTable(g) + " SET Fila=-(Fila+1) WHERE Doc=? AND Fila>=?",
                         {nTempDoc, double(row)});
        oDbTemp->Execute("UPDATE " + linesTable(g) + " SET Fila=-Fila WHERE Doc=? AND Fila<0", {nTempDoc});
        oDbTemp->CommitTrans();
    });
}

void TBaseFrmDoc::TempDeleteLin(int g, size_t row, double line)
{
    if (!TempCreate())
        return;
    silentBlock([&] {
        oDbTemp->BeginTrans();
        // A zero line number adds nothing to the deleted list; any other is appended as text with
        // a trailing space.
        if (line != 0)
            oDbTemp->Execute(std::string("UPDATE ") + RecoveryWords::documentsTable + " SET " + deletedColumn(g) +
                                 "=" + deletedColumn(g) + "||? WHERE Id=?",
                             {numberToText(line) + " ", nTempDoc});
        oDbTemp->Execute("DELETE FROM " + linesTable(g) + " WHERE Doc=? AND Fila=?", {nTempDoc, double(row)});
        // Later rows close the gap through negative numbers: deleting row 2 of rows 1 to 4 turns 3
        // and 4 into -2 and -3, then into 2 and 3.
        oDbTemp->Execute("UPDATE " + linesTable(g) + " SET Fila=-(Fila-1) WHERE Doc=? AND Fila>?",
                         {nTempDoc, double(row)});
        oDbTemp->Execute("UPDATE " + linesTable(g) + " SET Fila=-Fila WHERE Doc=? AND Fila<0", {nTempDoc});
        oDbTemp->CommitTrans();
    });
}

void TBaseFrmDoc::TempSaveAll()
{
    if (!TempCreate())
        return;
    silentBlock([&] {
        // The header and every row are rewritten in one transaction; a failure rolls it back and
        // is rethrown to the enclosing silentBlock.
        oDbTemp->BeginTrans();
        try {
            TempSaveCab();
            for (int g = 0; g < grids; ++g) {
                // All stored rows of the grid are dropped first, so rows the grid no longer has do
                // not survive.
                oDbTemp->Execute("DELETE FROM " + linesTable(g) + " WHERE Doc=?", {nTempDoc});
                if (GridModel *model = grid(g))
                    for (size_t row = 1; row <= model->aData->size(); ++row)
                        TempSaveLin(g, row);
            }
            oDbTemp->CommitTrans();
        } catch (...) {
            oDbTemp->RollBackTrans();
            throw;
        }
    });
}

bool TBaseFrmDoc::TempRestore()
{
    Row document;
    if (TempCreate())
        document = oDbTemp->QueryRow(std::string("SELECT Clase,Clave1,Campos,Borrados,Borrados2,Borrados3 FROM ") +
                                         RecoveryWords::documentsTable + " WHERE Id=?",
                                     {nTempDoc});
    if (document.empty()) {
        if (OEMPRESA)
            OEMPRESA->SaveLog(Value(BaseFrmDocWords::notRestored));
        companyAlert(BaseFrmDocWords::notRestored);
        return false;
    }
    m_restoring = true;
    // Column 1 is Clave1: empty reopens a new document, otherwise the record is loaded by that
    // single key.
    const std::string firstKey = document[1].text();
    if (firstKey.empty()) {
        lNewRecord = true;
        Nuevo({});
    } else {
        lNewRecord = false;
        Load({firstKey});
    }
    if (QWidget *key = aKeyControls.empty() ? nullptr : aKeyControls.front().data())
        key->setEnabled(firstKey.empty());
    // The fields as loaded are kept so that, once the stored fields replace them, lModificado
    // tells whether the copy held changes.
    const std::string loadedFields = GETCAMPOS(formControls());
    std::string fields = fromHexText(document[2].text()).value_or(std::string());
    const std::string storedFields = fields;
    GETCAMPOS(formControls(), fields);
    // Columns 3 to 5 hold Borrados, Borrados2 and Borrados3 for grids 0 to 2.
    for (int g = 0; g < grids; ++g)
        aBorrados[size_t(g)] = numbersOf(document[size_t(3 + g)].text());
    CargarLineas();
    ProcesaLineas();
    for (int g = 0; g < grids; ++g) {
        GridModel *model = grid(g);
        if (!model)
            continue;
        const Rows rows = oDbTemp->QueryArray("SELECT * FROM " + linesTable(g) + " WHERE Doc=? ORDER BY Fila",
                                              {nTempDoc});
        TEMPRESTORELINEAS(*model, rows);
    }
    calculateAll();
    AfterLoad();
    lModificado = storedFields != loadedFields;
    m_tempCopied = true;
    m_restoring = false;
    Validar();
    if (OEMPRESA)
        OEMPRESA->SaveLog("Rec", oOwner->cName, Value(BaseFrmDocWords::restoredLog));
    return true;
}

void TEMPRESTORELINEAS(GridModel &grid, const Rows &rows)
{
    auto data = std::make_shared<List>();
    // Each row gets max(nArrayCols, 2) cells, filled from the stored columns after Doc and Fila.
    // With five cells and a stored record of Doc, Fila and C1 to C3, cells 0 to 2 are decoded and
    // cells 3 and 4 keep their default values.
    const size_t width = size_t(std::max(grid.nArrayCols, 2));
    for (const Row &stored : rows) {
        List row(width);
        for (size_t c = 0; c < width && c + 2 < stored.size(); ++c)
            row[c] = decodeRecoveryValue(stored[c + 2].text());
        data->emplace_back(std::make_shared<List>(std::move(row)));
    }
    grid.SetData(data);
    grid.Reload();
}
