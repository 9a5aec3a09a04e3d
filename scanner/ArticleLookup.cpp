#include "scanner/ArticleLookup.h"

#include "data/DataSource.h"

namespace {

constexpr const char *articleColumns = "SELECT Codigo, CBarras, Nombre, Stock, Precio1, '', Baja FROM Articulos WHERE ";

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
    Row row = m_company.QueryRow(
        "SELECT Articulo, CBarras, Nombre, Stock, Precio, Variacion, '' FROM Variaciones WHERE CBarras=?", {code});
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
        Row alias = m_company.QueryRow("SELECT Articulo FROM CodBarras WHERE CBarras=?", {code});
        found = unknownRow(code);
        if (!alias.empty()) {
            row = articleByAnyCode(alias.at(0).text(), code);
            if (!row.empty()) {
                found = fromRow(row);
                found.CBarras = code;
            }
        }
    }
    if (found.unknown() && m_priceList && m_priceList->Connected())
        found = fromPriceList(code);
    return found;
}

ArticleFound TArticleLookup::fromPriceList(const std::string &scanned)
{
    std::string code = scanned;
    Row row = m_priceList->QueryRow("SELECT Referencia,EAN,Descripcion,PVP FROM Articulos WHERE Referencia=? OR EAN=?",
                                    {code, code});
    if (!row.empty() && !row.at(1).text().empty()) {
        code = row.at(1).text();
        if (m_company.QueryRow("SELECT Codigo FROM Articulos WHERE Codigo=?", {code}).empty())
            m_company.Execute("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Baja) VALUES(?,'',?,?,'T')",
                              {code, row.at(2).text(), roundTo4(row.at(3).number())});
    }
    for (const char *column : {"Codigo", "CBarras", "RefProveedor"}) {
        ArticleFound found = articleBy(column, code, code);
        if (!found.unknown())
            return found;
    }
    return unknownRow(code);
}

ArticleFound TArticleLookup::articleBy(const char *column, const std::string &value, const std::string &code)
{
    Row row = m_company.QueryRow(std::string(articleColumns) + column + "=?", {value});
    return row.empty() ? unknownRow(code) : fromRow(row);
}

Row TArticleLookup::articleByAnyCode(const std::string &article, const std::string &code)
{
    return m_company.QueryRow(std::string(articleColumns) + "Codigo=? OR CBarras=? OR RefProveedor=?",
                              {article, code, code});
}

std::vector<VariationRow> TArticleLookup::Variations(const std::string &article)
{
    std::vector<VariationRow> variations;
    for (const Row &row :
         m_company.QueryArray("SELECT Variacion, CBarras, Nombre, Stock, Precio FROM Variaciones WHERE Articulo=?",
                              {article}))
        variations.push_back({row.at(0).text(), row.at(1).text(), row.at(2).text(), row.at(3).number(),
                              row.at(4).number()});
    return variations;
}

double TArticleLookup::CatalogPrice(const std::string &article)
{
    return m_company.QueryValue("SELECT Precio1 FROM Articulos WHERE Codigo=?", 0, {article}).number();
}
