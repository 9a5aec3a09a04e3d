/*
 * Sums an article's reserved quantities from gift-list lines and active reservations. The
 * constructor checks once which tables exist, and total and byShop query only the sources found,
 * so a database with neither gives 0 or an empty map. The two shared FROM/WHERE fragments give
 * both sums identical filters.
 */
#include "stock/ReservedStock.h"

#include "data/DataSource.h"
#include "stock/KeptStatements.h"
#include "stock/StockNumbers.h"

namespace {

constexpr const char *giftListLines =
    "FROM LineasLista l JOIN ListasRegalos r ON r.Numero=l.Numero "
    "WHERE l.Articulo=? AND l.Retirado=0 AND l.Reservado='S' AND r.Cerrada=0";
constexpr const char *activeReservations = "FROM Reservas WHERE Articulo=? AND Activo<>0";

}  // namespace

// Gift lists count only when both of their tables exist.
ReservedStock::ReservedStock(TDataSource &db)
    : m_db(db),
      m_lists(KeptStatements::tableExists(db, "ListasRegalos") && KeptStatements::tableExists(db, "LineasLista")),
      m_reservations(KeptStatements::tableExists(db, "Reservas"))
{
}

double ReservedStock::total(const std::string &article, const std::optional<std::string> &variation) const
{
    // The article is always the first parameter. The variation is appended only when given,
    // matching the " AND Variacion=?" that is then added to each query.
    Params params = {article};
    if (variation)
        params.push_back(*variation);
    double sum = 0;
    if (m_lists)
        sum += KeptStatements::value(m_db,
                                     std::string("SELECT sum(l.cantidad) ") + giftListLines +
                                         (variation ? " AND l.Variacion=?" : ""),
                                     0, params)
                   .number();
    if (m_reservations)
        sum += KeptStatements::value(m_db,
                                     std::string("SELECT sum(cantidad) ") + activeReservations +
                                         (variation ? " AND Variacion=?" : ""),
                                     0, params)
                   .number();
    // Rounded to four decimals only after both sources are added.
    return StockNumbers::round4(sum);
}

std::map<std::string, double> ReservedStock::byShop(const std::string &article, const std::string &variation) const
{
    std::map<std::string, double> shops;
    // Both queries group by shop, so a shop found in both gets its two sums added and rounded
    // again. The map's operator[] starts a new shop at 0.
    auto add = [&](const std::string &sql) {
        for (const Row &row : KeptStatements::rows(m_db, sql, {article, variation}))
            shops[row[0].text()] = StockNumbers::round4(shops[row[0].text()] + row[1].number());
    };
    if (m_lists)
        add(std::string("SELECT l.Tienda,sum(l.cantidad) ") + giftListLines + " AND l.Variacion=? GROUP BY l.Tienda");
    if (m_reservations)
        add(std::string("SELECT Tienda,sum(cantidad) ") + activeReservations + " AND Variacion=? GROUP BY Tienda");
    return shops;
}
