/*
 * Keeps one capture document and its lines in the local database. New inserts a header through
 * TMurvexModule and Open reads one back; from then on nDoc identifies the document for every other
 * call. LoadLines reads lines with their catalogue columns joined in, while OpenLines reads them
 * bare and ReadCatalogue fills stock, name and Baja on demand, always before saving. SaveLinea and
 * DeleteLinea copy a line's earlier row into LineasBorradas inside the same transaction as the
 * change. Delete and Archive remove or move the header, lines and kept rows together.
 */
#include "scanner/CaptureDocument.h"

#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "common/Transform.h"
#include "data/DataSource.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "data/SqliteRows.h"
#include "serverlink/DocumentUpload.h"

#include <algorithm>
#include <functional>

namespace {

// Inside a transaction a statement that fails without raising still ends it.
void run(TDataSource &db, const std::string &sql, const Params &params = {})
{
    // A false return becomes an exception, so the caller's rollback runs.
    if (!db.Execute(sql, params))
        throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
}

// Runs body in one transaction: everything or, after an error (which goes to the
// handler), nothing.
bool inTransaction(TDataSource &db, const std::function<void()> &body)
{
    // A failed BeginTrans leaves nothing to roll back, so the rollback is tied to began. The error
    // goes to the handler first; errors during the rollback itself are silenced.
    bool began = false;
    return protectedBlock(
        [&] {
            if (!db.BeginTrans())
                throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
            began = true;
            body();
            if (!db.CommitTrans())
                throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
        },
        [&](const ErrorObject &error) {
            raiseToHandler(error);
            if (began)
                silentBlock([&] { db.RollBackTrans(); });
        });
}

std::string trimLeft(std::string text)
{
    // For all-space text find_first_not_of returns npos, and erase(0, npos) empties the string.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// What a line stores in a column of Lineas when it is saved (number: its line number; day
// and hour: now).
Value storedValue(LineColumn column, const LineaEntrada &line, int64_t document, int number, Date day,
                  const std::string &hour)
{
    switch (column) {
    case LineColumn::Numero:
        return document;
    case LineColumn::NLinea:
        return number;
    case LineColumn::Fecha:
    case LineColumn::FechaIni:
        return day;
    case LineColumn::Hora:
    case LineColumn::HoraIni:
        return hour;
    case LineColumn::Articulo:
        return line.Articulo;
    case LineColumn::CBarras:
        return line.CBarras;
    case LineColumn::Cantidad:
        return line.Cantidad;
    case LineColumn::Precio:
        return line.Precio;
    case LineColumn::Importe:
        return line.Importe;
    case LineColumn::Estado:
        return line.Estado;
    case LineColumn::Variacion:
        return line.Variacion;
    case LineColumn::StockIni:
        // StockIni stores line.Stock, which ReadCatalogue has just read, so it keeps the catalogue
        // stock at the moment of saving.
        return line.Stock;
    // Read from the catalogue beside the line, never stored.
    case LineColumn::Stock:
    case LineColumn::Nombre:
    case LineColumn::Baja:
        break;
    }
    return Value();
}

}  // namespace

std::string europeanAmount(double amount)
{
    // trimLeft drops the leading spaces left by the Transform picture.
    return trimLeft(Transform(amount, "@E 999,999.99"));
}

size_t roomToGrow(size_t count)
{
    // For example, 10 lines reserve room for 36, so lines added during capture seldom reallocate.
    return 2 * count + 16;
}

std::string totalText(const std::vector<LineaEntrada> &lines)
{
    double sum = 0;
    for (const LineaEntrada &line : lines)
        sum += line.Importe;
    sum = roundCents(sum);
    // A total that rounds to zero gives an empty string rather than the prefix followed by an
    // amount.
    return sum == 0 ? std::string() : CaptureWords::totalPrefix + europeanAmount(sum);
}

std::string hourMinute()
{
    // Keeps the first five characters, so a time read as 14:07:33 gives 14:07.
    return TIME().substr(0, 5);
}

TCaptureDocument::TCaptureDocument(TDataSource &db) : m_db(db) {}

bool TCaptureDocument::New(const std::string &tipo)
{
    dFecha = today();
    cHora = hourMinute();
    cVendedor.clear();
    const std::optional<int64_t> number = TMurvexModule::insertDocument(m_db, tipo, dFecha, cHora, cVendedor);
    // On failure dFecha, cHora and cVendedor are already reset, but cTipo and nDoc keep their
    // previous values.
    if (!number)
        return false;
    cTipo = tipo;
    nDoc = *number;
    return true;
}

bool TCaptureDocument::Open(int64_t numero)
{
    Row row = m_db.QueryRow("SELECT Tipo,Fecha,Hora,Vendedor FROM Documentos WHERE Numero=?", {numero});
    if (row.empty())
        return false;
    nDoc = numero;
    cTipo = row[0].text();
    // Fecha may come back as a date or as text. A YYYY-MM-DD text loses its dashes to give the
    // YYYYMMDD form passed to STOD.
    if (row[1].isDate())
        dFecha = row[1].date();
    else {
        std::string text = row[1].text();
        std::erase(text, '-');
        dFecha = STOD(text);
    }
    cHora = row[2].text();
    cVendedor = row[3].text();
    return true;
}

bool TCaptureDocument::SetTipo(const std::string &tipo)
{
    // The type is set only while the document has none. changes() reports the rows the last
    // statement touched, so 0 means the document is missing or already typed.
    m_db.Execute("UPDATE Documentos SET Tipo=? WHERE Numero=? AND ifnull(Tipo,'')=''", {tipo, nDoc});
    if (m_db.QueryValue("SELECT changes()", 0).number() < 1)
        return false;
    cTipo = tipo;
    return true;
}

std::vector<LineaEntrada> TCaptureDocument::LoadLines(bool filtrar)
{
    std::string sql =
        "SELECT " + lineCardColumns.select("Lineas") +
        " FROM Lineas LEFT JOIN Articulos ON Lineas.Articulo=Articulos.Codigo"
        " LEFT JOIN Variaciones ON Variaciones.Articulo=Lineas.Articulo AND Variaciones.Variacion=Lineas.Variacion"
        " WHERE Lineas.Numero=?";
    // The filter keeps lines whose quantity differs from the stock, using the variation's stock
    // before the article's, and lines whose article is missing from the catalogue. A line counted
    // 5 against a stock of 5 is dropped.
    if (filtrar)
        sql += " AND ( Lineas.Cantidad<>ifnull(Variaciones.Stock,Articulos.Stock) OR Articulos.Stock IS NULL)";
    sql += " ORDER BY Lineas.NLinea";
    const Rows rows = m_db.QueryArray(sql, {nDoc});
    std::vector<LineaEntrada> lines;
    lines.reserve(roomToGrow(rows.size()));
    for (const Row &row : rows) {
        LineaEntrada line;
        line.Articulo = row[lineCardColumns.at(LineColumn::Articulo)].text();
        line.CBarras = row[lineCardColumns.at(LineColumn::CBarras)].text();
        line.Cantidad = wholeWhenIntegral(row[lineCardColumns.at(LineColumn::Cantidad)].number());
        line.Stock = wholeWhenIntegral(row[lineCardColumns.at(LineColumn::Stock)].number());
        const Value &name = row[lineCardColumns.at(LineColumn::Nombre)];
        // An article missing from the catalogue shows "?" as its name.
        line.Nombre = name.isNil() ? "?" : name.text();
        line.NLinea = int(row[lineCardColumns.at(LineColumn::NLinea)].number());
        line.Precio = row[lineCardColumns.at(LineColumn::Precio)].number();
        line.Importe = row[lineCardColumns.at(LineColumn::Importe)].number();
        line.Estado = row[lineCardColumns.at(LineColumn::Estado)].text();
        line.Variacion = row[lineCardColumns.at(LineColumn::Variacion)].text();
        line.Baja = row[lineCardColumns.at(LineColumn::Baja)].text();
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

constexpr LineColumns openedLineColumns{LineColumn::Articulo, LineColumn::CBarras, LineColumn::Cantidad,
                                        LineColumn::NLinea,   LineColumn::Precio,  LineColumn::Importe,
                                        LineColumn::Estado,   LineColumn::Variacion};

}  // namespace

const std::string &TCaptureDocument::OpenLinesSql()
{
    // The statement text is built once and reused by every call.
    static const std::string sql =
        "SELECT " + openedLineColumns.select() + " FROM Lineas WHERE Numero=? ORDER BY NLinea";
    return sql;
}

std::vector<LineaEntrada> TCaptureDocument::OpenLines()
{
    static constexpr const auto &opened = openedLineColumns;
    const std::string &sql = OpenLinesSql();
    // A line of the answer above, its columns read by text(column) and number(column).
    const auto readLine = [](LineaEntrada &line, const auto &text, const auto &number) {
        line.Articulo = text(opened.at(LineColumn::Articulo));
        line.CBarras = text(opened.at(LineColumn::CBarras));
        line.Cantidad = wholeWhenIntegral(number(opened.at(LineColumn::Cantidad)));
        line.NLinea = int(number(opened.at(LineColumn::NLinea)));
        line.Precio = number(opened.at(LineColumn::Precio));
        line.Importe = number(opened.at(LineColumn::Importe));
        line.Estado = text(opened.at(LineColumn::Estado));
        line.Variacion = text(opened.at(LineColumn::Variacion));
        // The catalogue columns are left unread, so ReadCatalogue fetches them when needed.
        line.lCatalogo = false;
    };
    std::vector<LineaEntrada> lines;
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&m_db);
    if (!sqlite) {
        const Rows rows = m_db.QueryArray(sql, {nDoc});
        lines.reserve(roomToGrow(rows.size()));
        for (const Row &row : rows)
            readLine(
                lines.emplace_back(), [&](size_t c) { return row[c].text(); },
                [&](size_t c) { return row[c].number(); });
        return lines;
    }
    // Each line is read straight into its place: a long document makes no row of values
    // first, nor moves its lines as they come.
    lines.reserve(roomToGrow(size_t(
        std::max(0.0, m_db.QueryValue("SELECT count(*) FROM Lineas WHERE Numero=?", 0, {nDoc}).number()))));
    const bool read = sqlite->QueryEach(
        sql, {nDoc},
        [&](const SqliteCells &row) {
            readLine(
                lines.emplace_back(), [&](size_t c) { return row.text(int(c)); },
                [&](size_t c) { return row.number(int(c)); });
        },
        [&] { lines.clear(); });
    // A failed read returns no lines rather than part of them.
    if (!read)
        lines.clear();
    return lines;
}

void TCaptureDocument::ReadCatalogue(LineaEntrada &line)
{
    // A line already filled from the catalogue costs no query.
    if (line.lCatalogo)
        return;
    static constexpr LineColumns catalogue{LineColumn::Stock, LineColumn::Nombre, LineColumn::Baja};
    // The one-row derived table makes the query return a row even for an unknown article, with
    // NULL columns. A short row therefore means the query itself failed.
    static const std::string sql =
        "SELECT " + catalogue.select() + " FROM (SELECT ? AS Articulo, ? AS Variacion) AS Linea"
        " LEFT JOIN Articulos ON Linea.Articulo=Articulos.Codigo"
        " LEFT JOIN Variaciones ON Variaciones.Articulo=Linea.Articulo AND Variaciones.Variacion=Linea.Variacion";
    const Params params{line.Articulo, line.Variacion};
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&m_db);
    const Row row = sqlite ? sqlite->QueryRowKept(sql, params) : m_db.QueryRow(sql, params);
    if (row.size() < catalogue.size())
        throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada", sql);
    line.Stock = wholeWhenIntegral(row[catalogue.at(LineColumn::Stock)].number());
    const Value &name = row[catalogue.at(LineColumn::Nombre)];
    line.Nombre = name.isNil() ? "?" : name.text();
    line.Baja = row[catalogue.at(LineColumn::Baja)].text();
    line.lCatalogo = true;
}

void TCaptureDocument::SaveLinea(LineaEntrada &line)
{
    // An edited line keeps when and with what stock it was first read.
    static constexpr LineColumns edited{LineColumn::Fecha,    LineColumn::Hora,    LineColumn::Articulo,
                                        LineColumn::CBarras,  LineColumn::Cantidad, LineColumn::Precio,
                                        LineColumn::Importe,  LineColumn::Estado,  LineColumn::Variacion};
    static const std::string insert =
        "INSERT INTO Lineas(" + storedLineColumns.select() + ") VALUES(" + storedLineColumns.marks() + ")";
    static const std::string update =
        "UPDATE Lineas SET " + edited.assignments() + " WHERE Numero=? AND NLinea=?";
    // The catalogue is read before saving, so StockIni and the article change tracking below see
    // the current stock and name.
    ReadCatalogue(line);
    const Date day = today();
    const std::string hour = hourMinute();
    // Parameters follow the chosen columns' order. The two extra places leave room for the WHERE
    // values of the update.
    const auto values = [&](const auto &chosen, int number) {
        Params params;
        params.reserve(chosen.size() + 2);
        for (LineColumn column : chosen.columns)
            params.push_back(storedValue(column, line, nDoc, number, day, hour));
        return params;
    };
    // NLinea 0 marks a line not yet stored. If Lineas holds up to 7 and LineasBorradas up to 9,
    // the new line gets 10.
    if (line.NLinea == 0) {
        // A number once given in the document, also to a line deleted since, is never given again.
        const int number = int(m_db.QueryValue("SELECT max(ifnull((SELECT max(NLinea) FROM Lineas WHERE Numero=?),0),"
                                               "ifnull((SELECT max(NLinea) FROM LineasBorradas WHERE Numero=?),0))",
                                               0, {nDoc, nDoc})
                                   .number()) +
                           1;
        m_db.Execute(insert, values(storedLineColumns, number));
        // Numbered only once the row is in: a failed insert leaves the line to be saved again.
        line.NLinea = number;
    } else {
        Params params = values(edited, line.NLinea);
        params.push_back(nDoc);
        params.push_back(line.NLinea);
        // What the line held before a price or a state was first typed on it is kept as a deleted
        // line is (one row a number): an upload of the document from before, by an earlier
        // version, still holds it, and tells this document's own copy from another device's by it.
        static const std::string keepFormer =
            "INSERT OR IGNORE INTO LineasBorradas SELECT * FROM Lineas WHERE Numero=? AND NLinea=?"
            " AND (round(ifnull(Precio,0),4)<>round(?,4) OR ifnull(Estado,'')<>?)";
        if (!m_db.BeginTrans())
            throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
        try {
            run(m_db, keepFormer, {nDoc, line.NLinea, line.Precio, line.Estado});
            run(m_db, update, params);
            if (!m_db.CommitTrans())
                throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
        } catch (...) {
            // Rollback errors are silenced and the original error is rethrown to the caller.
            silentBlock([&] { m_db.RollBackTrans(); });
            throw;
        }
    }
    // Outside LR documents, nUltimo counts consecutive saves of the same article, capped at 9999.
    // Saving A, A, B gives 1, 2, then 1 for B.
    if (cTipo != "LR") {
        if (line.Articulo != cUltimo) {
            cUltimo = line.Articulo;
            nUltimo = 0;
            cUltimoNombre = line.Nombre;
        }
        nUltimo = std::min(nUltimo + 1, 9999);
    }
}

void TCaptureDocument::DeleteLinea(const LineaEntrada &line)
{
    // Kept aside, in the same transaction: what the line held still tells an earlier upload of
    // this document. Errors travel to the caller, as a plain delete's would.
    if (!m_db.BeginTrans())
        throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
    try {
        // What it held before a price or a state was typed on it, when kept, stays: an earlier
        // upload holds that.
        run(m_db, "INSERT OR IGNORE INTO LineasBorradas SELECT * FROM Lineas WHERE Numero=? AND NLinea=?",
            {nDoc, line.NLinea});
        // The delete runs only after the copy into LineasBorradas, within the same transaction.
        run(m_db, "DELETE FROM Lineas WHERE Numero=? AND NLinea=?", {nDoc, line.NLinea});
        if (!m_db.CommitTrans())
            throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
    } catch (...) {
        silentBlock([&] { m_db.RollBackTrans(); });
        throw;
    }
}

bool TCaptureDocument::Delete()
{
    // The header, lines and kept rows go together or not at all.
    return inTransaction(m_db, [&] {
        run(m_db, "DELETE FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Lineas WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM LineasBorradas WHERE Numero=?", {nDoc});
    });
}

Rows TCaptureDocument::SentLines()
{
    // The column list is built once. Rows come in line-number order.
    static const std::string sql = "SELECT " + sentLineColumns.select() + " FROM Lineas WHERE Numero=? ORDER BY NLinea";
    return m_db.QueryArray(sql, {nDoc});
}

bool TCaptureDocument::Archive()
{
    // If archiveDays were 30, sent documents and lines dated before 30 days ago would be purged
    // before this one is archived.
    const Date oldest{today().day - CaptureWords::archiveDays};
    return inTransaction(m_db, [&] {
        run(m_db, "DELETE FROM Enviados WHERE Fecha<?", {oldest});
        run(m_db, "DELETE FROM EnviadosLineas WHERE Fecha<?", {oldest});
        // Any earlier archived copy of this number is removed first, so archiving it again leaves
        // no duplicate rows.
        run(m_db, "DELETE FROM Enviados WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM EnviadosLineas WHERE Numero=?", {nDoc});
        run(m_db, "INSERT INTO Enviados SELECT * FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "INSERT INTO EnviadosLineas SELECT * FROM Lineas WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Lineas WHERE Numero=?", {nDoc});
        // Kept rows are not archived: once the document is sent, they are dropped.
        run(m_db, "DELETE FROM LineasBorradas WHERE Numero=?", {nDoc});
    });
}
