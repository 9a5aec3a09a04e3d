#include "scanner/CaptureDocument.h"

#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "common/Transform.h"
#include "data/DataSource.h"
#include "data/SQLiteDataSource.h"
#include "data/SqliteRows.h"

#include <algorithm>
#include <functional>

namespace {

// Inside a transaction a statement that fails without raising still ends it.
void run(TDataSource &db, const std::string &sql, const Params &params = {})
{
    if (!db.Execute(sql, params))
        throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada");
}

// Runs body in one transaction: everything or, after an error (which goes to the
// handler), nothing.
bool inTransaction(TDataSource &db, const std::function<void()> &body)
{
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
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

}  // namespace

std::string europeanAmount(double amount)
{
    return trimLeft(Transform(amount, "@E 999,999.99"));
}

size_t roomToGrow(size_t count)
{
    return 2 * count + 16;
}

std::string totalText(const std::vector<LineaEntrada> &lines)
{
    double sum = 0;
    for (const LineaEntrada &line : lines)
        sum += line.Importe;
    sum = roundCents(sum);
    return sum == 0 ? std::string() : CaptureWords::totalPrefix + europeanAmount(sum);
}

std::string hourMinute()
{
    return TIME().substr(0, 5);
}

TCaptureDocument::TCaptureDocument(TDataSource &db) : m_db(db) {}

void TCaptureDocument::New(const std::string &tipo)
{
    dFecha = today();
    cHora = hourMinute();
    cVendedor.clear();
    m_db.Execute("INSERT INTO Documentos(Tipo,Fecha,Hora,Vendedor) VALUES(?,?,?,?)", {tipo, dFecha, cHora, cVendedor});
    cTipo = tipo;
    nDoc = m_db.LastInsertRowId();
}

bool TCaptureDocument::Open(int64_t numero)
{
    Row row = m_db.QueryRow("SELECT Tipo,Fecha,Hora,Vendedor FROM Documentos WHERE Numero=?", {numero});
    if (row.empty())
        return false;
    nDoc = numero;
    cTipo = row[0].text();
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

std::vector<LineaEntrada> TCaptureDocument::LoadLines(bool filtrar)
{
    std::string sql =
        "SELECT Lineas.Articulo, Lineas.CBarras, Lineas.Cantidad,"
        " ifnull(Variaciones.Stock, ifnull(Articulos.Stock, 0)),"
        " ifnull(Variaciones.Nombre, Articulos.Nombre), Lineas.NLinea, Lineas.Precio, Lineas.Importe,"
        " Lineas.Estado, Lineas.Variacion, Articulos.Baja"
        " FROM Lineas LEFT JOIN Articulos ON Lineas.Articulo=Articulos.Codigo"
        " LEFT JOIN Variaciones ON Variaciones.Articulo=Lineas.Articulo AND Variaciones.Variacion=Lineas.Variacion"
        " WHERE Lineas.Numero=?";
    if (filtrar)
        sql += " AND ( Lineas.Cantidad<>ifnull(Variaciones.Stock,Articulos.Stock) OR Articulos.Stock IS NULL)";
    sql += " ORDER BY Lineas.NLinea";
    const Rows rows = m_db.QueryArray(sql, {nDoc});
    std::vector<LineaEntrada> lines;
    lines.reserve(roomToGrow(rows.size()));
    for (const Row &row : rows) {
        LineaEntrada line;
        line.Articulo = row[0].text();
        line.CBarras = row[1].text();
        line.Cantidad = wholeWhenIntegral(row[2].number());
        line.Stock = wholeWhenIntegral(row[3].number());
        line.Nombre = row[4].isNil() ? "?" : row[4].text();
        line.NLinea = int(row[5].number());
        line.Precio = row[6].number();
        line.Importe = row[7].number();
        line.Estado = row[8].text();
        line.Variacion = row[9].text();
        line.Baja = row[10].text();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<LineaEntrada> TCaptureDocument::OpenLines()
{
    static const std::string sql = "SELECT Articulo, CBarras, Cantidad, NLinea, Precio, Importe, Estado, Variacion"
                                   " FROM Lineas WHERE Numero=? ORDER BY NLinea";
    // A line of the answer above, its columns read by text(column) and number(column).
    const auto readLine = [](LineaEntrada &line, const auto &text, const auto &number) {
        line.Articulo = text(0);
        line.CBarras = text(1);
        line.Cantidad = wholeWhenIntegral(number(2));
        line.NLinea = int(number(3));
        line.Precio = number(4);
        line.Importe = number(5);
        line.Estado = text(6);
        line.Variacion = text(7);
        line.lCatalogo = false;
    };
    std::vector<LineaEntrada> lines;
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&m_db);
    if (!sqlite) {
        const Rows rows = m_db.QueryArray(sql, {nDoc});
        lines.reserve(roomToGrow(rows.size()));
        for (const Row &row : rows)
            readLine(
                lines.emplace_back(), [&](int c) { return row[size_t(c)].text(); },
                [&](int c) { return row[size_t(c)].number(); });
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
                lines.emplace_back(), [&](int c) { return row.text(c); }, [&](int c) { return row.number(c); });
        },
        [&] { lines.clear(); });
    if (!read)
        lines.clear();
    return lines;
}

void TCaptureDocument::ReadCatalogue(LineaEntrada &line)
{
    if (line.lCatalogo)
        return;
    static const std::string sql =
        "SELECT ifnull(Variaciones.Stock, ifnull(Articulos.Stock, 0)), ifnull(Variaciones.Nombre, Articulos.Nombre),"
        " Articulos.Baja FROM (SELECT ? AS Articulo, ? AS Variacion) AS Linea"
        " LEFT JOIN Articulos ON Linea.Articulo=Articulos.Codigo"
        " LEFT JOIN Variaciones ON Variaciones.Articulo=Linea.Articulo AND Variaciones.Variacion=Linea.Variacion";
    const Params params{line.Articulo, line.Variacion};
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&m_db);
    const Row row = sqlite ? sqlite->QueryRowKept(sql, params) : m_db.QueryRow(sql, params);
    if (row.size() < 3)
        throw ErrorObject("SCANNER", 0, "Sentencia no ejecutada", sql);
    line.Stock = wholeWhenIntegral(row[0].number());
    line.Nombre = row[1].isNil() ? "?" : row[1].text();
    line.Baja = row[2].text();
    line.lCatalogo = true;
}

void TCaptureDocument::SaveLinea(LineaEntrada &line)
{
    ReadCatalogue(line);
    const Date day = today();
    const std::string hour = hourMinute();
    if (line.NLinea == 0) {
        const int number =
            int(m_db.QueryValue("SELECT ifnull(max(NLinea),0) FROM Lineas WHERE Numero=?", 0, {nDoc}).number()) + 1;
        m_db.Execute("INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,Estado,"
                     "Variacion,FechaIni,HoraIni,StockIni) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     {nDoc, number, day, hour, line.Articulo, line.CBarras, line.Cantidad, line.Precio, line.Importe,
                      line.Estado, line.Variacion, day, hour, line.Stock});
        // Numbered only once the row is in: a failed insert leaves the line to be saved again.
        line.NLinea = number;
    } else {
        m_db.Execute("UPDATE Lineas SET Fecha=?,Hora=?,Articulo=?,CBarras=?,Cantidad=?,Precio=?,Importe=?,Estado=?,"
                     "Variacion=? WHERE Numero=? AND NLinea=?",
                     {day, hour, line.Articulo, line.CBarras, line.Cantidad, line.Precio, line.Importe, line.Estado,
                      line.Variacion, nDoc, line.NLinea});
    }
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
    m_db.Execute("DELETE FROM Lineas WHERE Numero=? AND NLinea=?", {nDoc, line.NLinea});
}

bool TCaptureDocument::Delete()
{
    return inTransaction(m_db, [&] {
        run(m_db, "DELETE FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Lineas WHERE Numero=?", {nDoc});
    });
}

Rows TCaptureDocument::SentLines()
{
    return m_db.QueryArray("SELECT NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,Estado,Variacion,"
                           "FechaIni,HoraIni,StockIni FROM Lineas WHERE Numero=? ORDER BY NLinea",
                           {nDoc});
}

bool TCaptureDocument::Archive()
{
    const Date oldest{today().day - CaptureWords::archiveDays};
    return inTransaction(m_db, [&] {
        run(m_db, "DELETE FROM Enviados WHERE Fecha<?", {oldest});
        run(m_db, "DELETE FROM EnviadosLineas WHERE Fecha<?", {oldest});
        run(m_db, "DELETE FROM Enviados WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM EnviadosLineas WHERE Numero=?", {nDoc});
        run(m_db, "INSERT INTO Enviados SELECT * FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "INSERT INTO EnviadosLineas SELECT * FROM Lineas WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Documentos WHERE Numero=?", {nDoc});
        run(m_db, "DELETE FROM Lineas WHERE Numero=?", {nDoc});
    });
}
