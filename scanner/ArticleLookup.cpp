/*
 * Resolves a scanned or typed code to an article through a fixed chain of statements on the
 * company database: variation barcodes first, then article code, barcode or supplier reference,
 * then barcode aliases in CodBarras, and last the price-list database. A price-list hit is
 * inserted into Articulos with Baja 'T' and then read back from there. Every query goes through
 * rowsOf, which keeps the prepared statement on SQLite and otherwise uses QueryRow or QueryArray.
 * Knows walks the same chain without writing anything. Each result is built by fromRow, or by
 * unknownRow when the code is not found.
 */
#include "scanner/ArticleLookup.h"

#include "data/DataSource.h"
#include "data/SQLiteDataSource.h"

#include <cstdint>

namespace {

// Article statements return the same seven columns, in the same order, as variationByBarcode, so
// fromRow reads both kinds of row. Column 5 (Variacion) is empty for an article, and column 6
// (Baja) is empty for a variation.
#define ARTICLE_COLUMNS "SELECT Codigo, CBarras, Nombre, Stock, Precio1, '', Baja FROM Articulos WHERE "
// Every statement of the chain is a fixed text: each is prepared once per connection.
const std::string variationByBarcode =
    "SELECT Articulo, CBarras, Nombre, Stock, Precio, Variacion, '' FROM Variaciones WHERE CBarras=?";
// The three bound values are matched against Codigo, CBarras and RefProveedor, in that order.
const std::string articleByAny = ARTICLE_COLUMNS "Codigo=? OR CBarras=? OR RefProveedor=?";
const std::string articleByCode = ARTICLE_COLUMNS "Codigo=?";
const std::string articleByBarcode = ARTICLE_COLUMNS "CBarras=?";
const std::string articleByReference = ARTICLE_COLUMNS "RefProveedor=?";
#undef ARTICLE_COLUMNS
const std::string aliasByBarcode = "SELECT Articulo FROM CodBarras WHERE CBarras=?";
const std::string variationsOfArticle =
    "SELECT Variacion, CBarras, Nombre, Stock, Precio FROM Variaciones WHERE Articulo=?";
const std::string catalogPrice = "SELECT Precio1 FROM Articulos WHERE Codigo=?";
// This runs on the price-list database, with its own column names. Column 1 (EAN) becomes the
// company article code in fromPriceList.
const std::string priceListEntry = "SELECT Referencia,EAN,Descripcion,PVP FROM Articulos WHERE Referencia=? OR EAN=?";
const std::string companyCode = "SELECT Codigo FROM Articulos WHERE Codigo=?";

// The limit is used only on the SQLite path and in the single-row fallback. Any other source with
// a limit above 1 returns every row from QueryArray.
Rows rowsOf(TDataSource &db, const std::string &sql, const Params &params, size_t limit)
{
    if (auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&db))
        return sqlite->QueryArrayKept(sql, params, limit);
    if (limit == 1) {
        Row row = db.QueryRow(sql, params);
        // An empty row from QueryRow means no match, so it becomes an empty result, not a result
        // holding one empty row.
        return row.empty() ? Rows() : Rows{std::move(row)};
    }
    return db.QueryArray(sql, params);
}

// The first row, none when there is none.
Row firstRow(TDataSource &db, const std::string &sql, const Params &params)
{
    Rows rows = rowsOf(db, sql, params, 1);
    return rows.empty() ? Row() : std::move(rows.front());
}

// A miss keeps the code as its barcode, so the caller still has the text that was scanned.
ArticleFound unknownRow(const std::string &code)
{
    ArticleFound found;
    found.CBarras = code;
    return found;
}

ArticleFound fromRow(const Row &row)
{
    ArticleFound found;
    found.Articulo = row.at(0).text();
    found.CBarras = row.at(1).text();
    found.Nombre = row.at(2).text();
    found.Stock = row.at(3).number();
    found.Precio = row.at(4).number();
    found.Variacion = row.at(5).text();
    found.Baja = row.at(6).text();
    return found;
}

}  // namespace

TArticleLookup::TArticleLookup(TDataSource &company, TDataSource *priceList)
    : m_company(company), m_priceList(priceList)
{
}

ArticleFound TArticleLookup::Find(const std::string &code)
{
    // An empty code would match every variation and article without a barcode.
    if (code.empty())
        return unknownRow(code);
    // Variations come first. A barcode found both in Variaciones and in Articulos resolves to the
    // variation, with lVariacion set.
    Row row = firstRow(m_company, variationByBarcode, {code});
    if (!row.empty()) {
        ArticleFound found = fromRow(row);
        found.lVariacion = true;
        return found;
    }

    ArticleFound found;
    row = articleByAnyCode(code, code);
    if (!row.empty())
        found = fromRow(row);
    else {
        // An alias maps an extra barcode to an article code. The article is then looked up with
        // the alias as Codigo and the scanned code as barcode or reference.
        Row alias = firstRow(m_company, aliasByBarcode, {code});
        // The result is preset to unknown, so an alias pointing to a missing article is still a
        // miss.
        found = unknownRow(code);
        if (!alias.empty()) {
            row = articleByAnyCode(alias.at(0).text(), code);
            if (!row.empty()) {
                found = fromRow(row);
                // The article's own barcode is replaced by the scanned one.
                found.CBarras = code;
            }
        }
    }
    // The price list is consulted only when every company lookup misses and a connected price-list
    // database was given.
    if (found.unknown() && m_priceList && m_priceList->Connected())
        found = fromPriceList(code);
    return found;
}

bool TArticleLookup::Knows(const std::string &code)
{
    if (code.empty())
        return false;
    if (!firstRow(m_company, variationByBarcode, {code}).empty() || !articleByAnyCode(code, code).empty())
        return true;
    if (Row alias = firstRow(m_company, aliasByBarcode, {code}); !alias.empty() && !articleByAnyCode(alias.at(0).text(), code).empty())
        return true;
    if (!m_priceList || !m_priceList->Connected())
        return false;
    // Only an entry with a non-empty EAN counts, which is the same test fromPriceList applies
    // before inserting. Knows therefore never writes to Articulos.
    const Row entry = firstRow(*m_priceList, priceListEntry, {code, code});
    return !entry.empty() && !entry.at(1).text().empty();
}

ArticleFound TArticleLookup::fromPriceList(const std::string &scanned)
{
    std::string code = scanned;
    Row row = firstRow(*m_priceList, priceListEntry, {code, code});
    if (!row.empty() && !row.at(1).text().empty()) {
        code = row.at(1).text();
        // The insert happens only when no article already has that Codigo, so a repeated scan adds
        // no duplicate. The price is rounded to four decimals.
        if (firstRow(m_company, companyCode, {code}).empty())
            m_company.Execute("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Baja) VALUES(?,'',?,?,'T')",
                              {code, row.at(2).text(), roundTo4(row.at(3).number())});
    }
    // The search tries code, then barcode, then reference. When the price list had no usable
    // entry, this loop still searches the scanned code column by column.
    for (const std::string *byColumn : {&articleByCode, &articleByBarcode, &articleByReference}) {
        ArticleFound found = articleBy(*byColumn, code, code);
        if (!found.unknown())
            return found;
    }
    // The unknown row carries the EAN when a price-list entry matched, otherwise the scanned text.
    return unknownRow(code);
}

ArticleFound TArticleLookup::articleBy(const std::string &sql, const std::string &value, const std::string &code)
{
    Row row = firstRow(m_company, sql, {value});
    return row.empty() ? unknownRow(code) : fromRow(row);
}

Row TArticleLookup::articleByAnyCode(const std::string &article, const std::string &code)
{
    return firstRow(m_company, articleByAny, {article, code, code});
}

std::vector<VariationRow> TArticleLookup::Variations(const std::string &article)
{
    std::vector<VariationRow> variations;
    // SIZE_MAX removes the row limit. The five columns fill VariationRow in select order.
    for (const Row &row : rowsOf(m_company, variationsOfArticle, {article}, SIZE_MAX))
        variations.push_back({row.at(0).text(), row.at(1).text(), row.at(2).text(), row.at(3).number(),
                              row.at(4).number()});
    return variations;
}

double TArticleLookup::CatalogPrice(const std::string &article)
{
    const Row row = firstRow(m_company, catalogPrice, {article});
    // A missing article or a NULL Precio1 both give 0.
    return row.empty() || row.front().isNil() ? 0 : row.front().number();
}
