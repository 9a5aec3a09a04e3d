// Random histories of document lines (a fixed seed): lines added, changed and removed one by
// one across articles, shops, variations and types must end with the figures that a
// recomputation of the final lines gives, whatever the order; the recomputation must then
// change nothing when run again. Once with counted units, once with weighed goods: quantities
// of up to four decimals, returns of negative quantities and counts close to the stock.
#include "RetailDatabase.h"

#include "stock/StockEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

// Units and halves; or weighed goods (kilograms, metres) with four decimals and returns.
enum class Quantities { Units, Weighed };

class History
{
public:
    History(uint32_t seed, Quantities quantities) : m_random(seed), m_quantities(quantities) {}

    size_t below(size_t n) { return m_random() % n; }
    template <typename T>
    const T &pick(const std::vector<T> &from) { return from[below(from.size())]; }

    // A new line, or new values for a stored one (same type, number and line number).
    LineSpec line(const LineSpec *keep = nullptr)
    {
        static const std::vector<std::string> types = {"EN", "EN", "EN", "AC", "FC", "IN", "IN", "AL", "AL",
                                                       "AL", "OR", "OM", "TR", "TR", "PC", "PE", "PT", "EX", "PR"};
        static const std::vector<std::string> articles = {"P1", "P1", "P2", "P2", "S1"};
        static const std::vector<std::string> shops = {"", "A", "A", "B", "C"};
        static const std::vector<std::string> dates = {"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04",
                                                       "2024-05-05"};
        static const std::vector<std::string> times = {"09:00", "12:00"};
        LineSpec l;
        if (keep) {
            l.tipo = keep->tipo;
            l.numero = keep->numero;
            l.nLinea = keep->nLinea;
        } else {
            l.tipo = pick(types);
            l.numero = std::to_string(1 + below(4));
            l.nLinea = 8 * ++m_lines;
        }
        l.articulo = pick(articles);
        static const std::vector<std::string> variations = {"R", "A"};
        if (l.articulo == "P2")
            l.variacion = pick(variations);
        l.fecha = pick(dates);
        l.hora = pick(times);
        l.tienda = pick(shops);
        if (l.tipo == "TR" || l.tipo == "PT")
            l.aTienda = pick(shops);
        if (m_quantities == Quantities::Weighed) {
            weigh(l);
            return l;
        }
        const double price = below(4) == 0 ? 0.0 : double(below(2000)) / 100;
        if (l.tipo == "IN") {
            l.inv = double(below(31)) / 2;
            l.cantidad = below(2) ? l.inv : double(below(10));
        } else {
            l.cantidad = double(below(25)) / 2;
        }
        l.precio = price;
        // Amounts in cents, but a priced count is worth its quantity at its price.
        const double cents = l.tipo == "IN" && price != 0 ? 10000 : 100;
        l.importe = l.neto = std::round(l.cantidad * price * cents) / cents;
        return l;
    }

private:
    // Quantities of up to 4 decimals, a fifth of them returns (negative); counts land on a few
    // weights so that many differ from the stock before them by a ten-thousandth or nothing;
    // amounts are the quantity at the price with 4 decimals, as a document line stores them.
    void weigh(LineSpec &l)
    {
        const double price = below(4) == 0 ? 0.0 : double(below(200000)) / 10000;
        static const std::vector<double> counts = {0, 0.0001, 1.2345, 2.4999, 2.5, 2.5001, 7.75};
        if (l.tipo == "IN") {
            l.inv = pick(counts);
            l.cantidad = below(2) ? l.inv : double(below(100000)) / 10000;
        } else {
            const double sign = below(5) == 0 ? -1.0 : 1.0;
            l.cantidad = below(3) == 0 ? sign * pick(counts) : sign * double(below(100000)) / 10000;
        }
        l.precio = price;
        l.importe = l.neto = std::round(l.cantidad * price * 10000) / 10000;
    }

    std::mt19937 m_random;
    Quantities m_quantities;
    int m_lines = 0;
};

void prepare(RetailDatabase &r)
{
    r.use();
    r.clear();
    r.setOwnShop("A");
    r.addArticle("P1", 2.5);
    r.addArticle("P2");
    r.addArticle("S1", 1, false);
    r.addVariation("P2", "R");
    r.addVariation("P2", "A");
    for (const char *shop : {"A", "B", "C"})
        r.addShop(shop);
}

void recalculateAll()
{
    for (const char *article : {"P1", "P2", "S1"})
        STOCKARTICULO(article);
}

void expectEveryWayAgrees(History &history, int sequences)
{
    TempDir dir;
    RetailDatabase saved(dir.file("saved.db")), keyOrder(dir.file("key.db")), reverse(dir.file("reverse.db"));
    for (int sequence = 0; sequence < sequences; ++sequence) {
        std::ostringstream log;
        prepare(saved);
        std::vector<LineSpec> lines;
        const size_t steps = 1 + history.below(40);
        for (size_t step = 0; step < steps; ++step) {
            const size_t roll = history.below(100);
            if (lines.empty() || roll < 55) {
                lines.push_back(history.line());
                saved.add(lines.back());
                log << "+ " << lines.back().id() << "\n";
            } else if (roll < 80) {
                LineSpec &line = lines[history.below(lines.size())];
                const LineSpec now = history.line(&line);
                saved.change(line, now);
                line = now;
                log << "* " << line.id() << "\n";
            } else {
                const size_t at = history.below(lines.size());
                saved.remove(lines[at]);
                log << "- " << lines[at].id() << "\n";
                lines.erase(lines.begin() + at);
            }
        }
        SCOPED_TRACE("sequence " + std::to_string(sequence) + ":\n" + log.str());
        const StockSnapshot lineByLine = saved.snapshot();
        recalculateAll();
        const StockSnapshot recalculated = saved.snapshot();
        ASSERT_EQ(differences(recalculated, lineByLine, 1e-4), "");
        recalculateAll();
        ASSERT_EQ(differences(recalculated, saved.snapshot(), 0), "");

        std::sort(lines.begin(), lines.end(), [](const LineSpec &a, const LineSpec &b) { return a.key() < b.key(); });
        prepare(keyOrder);
        for (const LineSpec &line : lines)
            keyOrder.add(line);
        ASSERT_EQ(differences(recalculated, keyOrder.snapshot(), 1e-4), "") << "key order";
        prepare(reverse);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            reverse.add(*line);
        ASSERT_EQ(differences(recalculated, reverse.snapshot(), 1e-4), "") << "reverse order";
    }
}

TEST(StockHistories, LineByLineInAnyOrderEqualsTheRecalculation)
{
    History history(20240515, Quantities::Units);
    expectEveryWayAgrees(history, 300);
}

TEST(StockHistories, WeighedGoodsAgreeInEveryWayToo)
{
    History history(20261215, Quantities::Weighed);
    expectEveryWayAgrees(history, 150);
}

}  // namespace
