#pragma once
// A capture document in the company database: its header in Documentos, its lines in
// Lineas, and once sent its archived copy in Enviados and EnviadosLineas.
#include "common/Value.h"
#include "data/CaptureLineColumns.h"
#include "scanner/Tecla.h"

#include <string>
#include <vector>

class TDataSource;

// A line's card in the capture form, in the order of the card's values: what LoadLines reads
// for it, and what the card shows by position (its code, barcode, quantity, stock and name
// first).
inline constexpr LineColumns lineCardColumns{LineColumn::Articulo, LineColumn::CBarras, LineColumn::Cantidad,
                                             LineColumn::Stock,    LineColumn::Nombre,  LineColumn::NLinea,
                                             LineColumn::Precio,   LineColumn::Importe, LineColumn::Estado,
                                             LineColumn::Variacion, LineColumn::Baja};

namespace CaptureWords {
inline constexpr int archiveDays = 180;
inline constexpr const char *totalPrefix = "Total:  ";
}  // namespace CaptureWords

class TCaptureDocument : public CaptureLineStore
{
public:
    explicit TCaptureDocument(TDataSource &db);

    int64_t nDoc = 0;
    std::string cTipo = "IN";
    Date dFecha;
    std::string cHora;
    std::string cVendedor;
    // The article of the last saved line, how many saves of it came in a row and its name.
    std::string cUltimo;
    int nUltimo = 0;
    std::string cUltimoNombre;

    // A new document of the type, dated now, under a number the server can hold; false, with
    // nothing made, when no number is free.
    bool New(const std::string &tipo);
    // Reads the header of an existing document; false when there is none.
    bool Open(int64_t numero);
    // Gives the open document the type chosen for it where its header had none; false when
    // the header is gone or has a type already.
    bool SetTipo(const std::string &tipo);
    // The document's lines in line order; with filtrar only those whose quantity differs
    // from the stock (articles missing from the catalogue included).
    std::vector<LineaEntrada> LoadLines(bool filtrar = false);
    // The document's lines in line order as Lineas holds them, without their catalogue
    // data (lCatalogo false): opening a long document reads no article.
    std::vector<LineaEntrada> OpenLines();
    // The query OpenLines runs (its one parameter: the document's number).
    static const std::string &OpenLinesSql();
    // Reads the stock, name and discontinued flag of a line opened without them, as
    // LoadLines gives them.
    void ReadCatalogue(LineaEntrada &line);

    // Inserts a new line (numbered after the document's highest) or updates a saved one.
    void SaveLinea(LineaEntrada &line) override;
    void DeleteLinea(const LineaEntrada &line) override;
    // Removes the document and its lines in one transaction; false (rolled back) on error.
    bool Delete();

    // The lines as the upload sends them: rows of sentLineColumns (serverlink/DocumentUpload.h).
    Rows SentLines();
    // After a successful upload: purges old sent documents, keeps one copy of this one in
    // Enviados and EnviadosLineas and removes it from Documentos and Lineas, all in one
    // transaction. An error is reported, everything is rolled back and false comes back;
    // the document then stays pending.
    bool Archive();

private:
    TDataSource &m_db;
};

// "Total:  1.234,50" for the sum of the lines' amounts; the empty text for 0.
std::string totalText(const std::vector<LineaEntrada> &lines);
// The room a list of count lines is given when a document is read: as many lines again, so
// that the scans that follow add their lines without moving every line of a long document
// (a stall of tens of milliseconds at 100,000 lines). Room not yet used is never touched.
size_t roomToGrow(size_t count);
// A price or amount in the European form ("1.234,50").
std::string europeanAmount(double amount);
// The time of day as hours and minutes ("09:05").
std::string hourMinute();
