// Each case lists movement lines and the figures they must give, and runs three ways: the
// lines saved one by one in key order, the same in reverse order (then the case's changes and
// removals), and the final lines recomputed at once. The three must agree with the expected
// figures and with one another, and a second recomputation must change nothing.
#include "RetailDatabase.h"

#include "stock/StockEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Four consecutive dates. Cases use them to place lines in time, and a shared date with the
// default "10:00" hour forces a tie.
const std::string d1 = "2024-03-01", d2 = "2024-03-02", d3 = "2024-03-03", d4 = "2024-03-04";

// The figures one stored line must carry after every way of saving. The fields are in the order of
// the columns expectFigures reads.
struct LineFigures
{
    std::string id;  // Tipo/Numero/NLinea
    // stockTienda is the line's shop's running stock. stockTienda2 is the target shop's running
    // stock for a transfer, as the transfer case shows with 6 left in A and 4 reached in B.
    double stock, existencias, pmc, stockVar, stockTienda, stockTienda2, cantidad, neto;
};

// One expected Stocks row, keyed by variation and shop. The fields after shop follow
// brace-initialisation order: Stock, StockPenC, StockPenV, StockPenT, StockRes and StockExpo.
struct ShopFigures
{
    std::string variation, shop;
    double stock = 0, penC = 0, penV = 0, penT = 0, reserved = 0, expo = 0;
};

// A later edit to a saved line. It is matched to the existing line by type, number and line number
// only.
struct Change
{
    bool removal;
    LineSpec line;  // the line removed, or the line's new values
};

// One parameter of the suite. The fields are listed in brace order, so a case can start as
// StockCase{"its name"} and fill the rest by assignment.
struct StockCase
{
    std::string name = {};
    std::vector<LineSpec> lines = {};
    std::vector<Change> afterwards = {};
    std::vector<LineFigures> lineFigures = {};
    std::map<std::string, double> article = {};            // figures of Articulos
    std::map<std::string, std::string> articleDates = {};  // FUlCom, FUlVen
    std::vector<ShopFigures> shops = {};                   // every Stocks row of the article
    // The keys are the variations that setUp creates; the values are only the expected
    // Variaciones.Stock.
    std::map<std::string, double> variations = {};         // Variaciones.Stock
    // "-" matches none of the shops A to D that setUp creates, so cases leave it unset unless they
    // test an own shop.
    std::string ownShop = "-";
    double cost = 0;
    bool keepsStock = true;
    // When set, setUp adds the gift-list and reservation rows, and run ends with ACTUSTOCKRES for
    // each variation.
    bool reservations = false;
};

// gtest picks this up to print a parameter in failure messages, so a failure names the case
// instead of dumping the struct's bytes.
void PrintTo(const StockCase &c, std::ostream *out)
{
    *out << c.name;
}

Change removed(const LineSpec &line)
{
    return {true, line};
}
Change changed(const LineSpec &line)
{
    return {false, line};
}

// The lines as they stand once every change has been made: removals erased, changed lines replaced
// in place. Only the recalculation way uses this. Each change must name a line still present in
// the list.
std::vector<LineSpec> finalLines(const StockCase &c)
{
    std::vector<LineSpec> lines = c.lines;
    for (const Change &change : c.afterwards) {
        auto at = std::find_if(lines.begin(), lines.end(), [&](const LineSpec &l) { return l.sameLine(change.line); });
        if (change.removal)
            lines.erase(at);
        else
            *at = change.line;
    }
    return lines;
}

void addReservations(RetailDatabase &r)
{
    TSQLiteDataSource &db = r.db();
    db.Execute("INSERT INTO ListasRegalos(Numero,Cerrada) VALUES('L1',0),('L2',1)");
    db.Execute("INSERT INTO LineasLista(Numero,NLinea,Articulo,Variacion,cantidad,Retirado,Reservado,Tienda) VALUES"
               "('L1',1,'ART','R',2,0,'S','A'),('L1',2,'ART','A',1,0,'S','B'),('L1',3,'ART','R',5,0,'N','A'),"
               "('L2',1,'ART','R',3,0,'S','A'),('L1',4,'ART','R',4,4,'S','A')");
    db.Execute("INSERT INTO Reservas(Articulo,Variacion,cantidad,Activo,Tienda) VALUES"
               "('ART','R',1,1,'A'),('ART','R',7,0,'A'),('ART','A',2,1,'A')");
}

enum class Way { KeyOrder, ReverseOrder, Recalculation };

// Every way starts from the same empty tables, own shop, article, variations and shops A to D. The
// three results can only be compared because of this.
void setUp(RetailDatabase &r, const StockCase &c)
{
    // Makes this database the open one before anything else, so engine calls made through the
    // global entry points reach this file.
    r.use();
    r.clear();
    r.setOwnShop(c.ownShop);
    r.addArticle("ART", c.cost, c.keepsStock);
    for (const auto &[variation, stock] : c.variations)
        r.addVariation("ART", variation);
    for (const char *shop : {"A", "B", "C", "D"})
        r.addShop(shop);
    if (c.reservations)
        addReservations(r);
}

// Builds one way's database for the case.
void run(RetailDatabase &r, const StockCase &c, Way way)
{
    setUp(r, c);
    // The recalculation way writes the final lines without applying any of them and leaves every
    // figure to a single STOCKARTICULO. It also makes no ACTUSTOCKRES call, so its StockRes must
    // come from that recomputation alone.
    if (way == Way::Recalculation) {
        for (const LineSpec &line : finalLines(c))
            r.insert(line);
        STOCKARTICULO("ART");
        return;
    }
    std::vector<LineSpec> lines = c.lines;
    // Sorting by key gives the engine's chronological order. Saving in this order means each line
    // lands after all earlier ones. The reversed order makes every save land before lines already
    // applied, so earlier figures must be recomputed.
    std::sort(lines.begin(), lines.end(), [](const LineSpec &a, const LineSpec &b) { return a.key() < b.key(); });
    if (way == Way::ReverseOrder)
        std::reverse(lines.begin(), lines.end());
    for (const LineSpec &line : lines)
        r.add(line);
    // The changes are looked up in a copy of the unsorted case lines. Each change must name a line
    // present at that point.
    std::vector<LineSpec> current = c.lines;
    for (const Change &change : c.afterwards) {
        auto at = std::find_if(current.begin(), current.end(), [&](const LineSpec &l) { return l.sameLine(change.line); });
        if (change.removal) {
            r.remove(*at);
            current.erase(at);
        } else {
            // The line is passed with its current stored values, not the case's original, so a
            // second change to the same line takes out the right amounts.
            r.change(*at, change.line);
            *at = change.line;
        }
    }
    // What the gift-list and reservation forms do as they save.
    if (c.reservations)
        for (const auto &[variation, stock] : c.variations)
            ACTUSTOCKRES("ART", variation);
}

std::string wayName(Way way)
{
    return way == Way::KeyOrder ? "key order" : way == Way::ReverseOrder ? "reverse order" : "recalculation";
}

// Checks one snapshot against the case's figures with a tolerance of 1e-4. The trace names the
// case and the way, so a failure says which of the three runs went wrong.
void expectFigures(const StockCase &c, const StockSnapshot &s, Way way)
{
    SCOPED_TRACE(c.name + ", " + wayName(way));
    const double tolerance = 1e-4;
    for (const LineFigures &f : c.lineFigures) {
        const std::string p = "Lineas/" + f.id + "/";
        // ASSERT stops this check at a missing line, so the figure checks that follow do not
        // report misleading zeros for it.
        ASSERT_TRUE(s.has(p + "Stock")) << f.id;
        EXPECT_NEAR(s.number(p + "Stock"), f.stock, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "Existencias"), f.existencias, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "PMC"), f.pmc, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "StockVar"), f.stockVar, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "StockTienda"), f.stockTienda, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "StockTienda2"), f.stockTienda2, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "Cantidad"), f.cantidad, tolerance) << f.id;
        EXPECT_NEAR(s.number(p + "Neto"), f.neto, tolerance) << f.id;
    }
    for (const auto &[name, value] : c.article)
        EXPECT_NEAR(s.number("Articulos/ART/" + name), value, tolerance) << name;
    for (const auto &[name, value] : c.articleDates)
        EXPECT_EQ(s.texts.at("Articulos/ART/" + name), value) << name;
    // Counts the article's Stocks rows by their "/Stock" key. Other fields end in StockRes,
    // StockPenC and so on, not "/Stock", so each row counts once. Extra rows, such as one for a
    // shop left with nothing, fail the count even when every listed row matches.
    size_t rows = 0;
    for (const auto &[name, value] : s.numbers)
        rows += name.starts_with("Stocks/ART/") && name.ends_with("/Stock");
    EXPECT_EQ(rows, c.shops.size()) << "Stocks rows";
    for (const ShopFigures &f : c.shops) {
        const std::string p = "Stocks/ART/" + f.variation + "/" + f.shop + "/";
        ASSERT_TRUE(s.has(p + "Stock")) << p;
        EXPECT_NEAR(s.number(p + "Stock"), f.stock, tolerance) << p;
        EXPECT_NEAR(s.number(p + "StockPenC"), f.penC, tolerance) << p;
        EXPECT_NEAR(s.number(p + "StockPenV"), f.penV, tolerance) << p;
        EXPECT_NEAR(s.number(p + "StockPenT"), f.penT, tolerance) << p;
        EXPECT_NEAR(s.number(p + "StockRes"), f.reserved, tolerance) << p;
        EXPECT_NEAR(s.number(p + "StockExpo"), f.expo, tolerance) << p;
    }
    for (const auto &[variation, stock] : c.variations)
        EXPECT_NEAR(s.number("Variaciones/ART/" + variation + "/Stock"), stock, tolerance) << variation;
}

LineSpec en(const std::string &number, const std::string &date, double quantity, double net)
{
    return movement("EN", number, 8, date, quantity, net).inShop("A");
}
LineSpec al(const std::string &number, const std::string &date, double quantity, double net)
{
    return movement("AL", number, 8, date, quantity, net).inShop("A");
}
LineSpec in(const std::string &number, const std::string &date, double counted, double price)
{
    return inventory(number, 8, date, counted, price).inShop("A");
}
// A line on the first date with no amount, for the types whose figures are tested only by
// quantity.
LineSpec counter(const std::string &type, const std::string &number, double quantity, const std::string &shop)
{
    return movement(type, number, 8, d1, quantity, 0).inShop(shop);
}

std::vector<StockCase> cases()
{
    std::vector<StockCase> all;
    {
        StockCase c{"purchases at 5 and 7, then a sale"};
        c.lines = {en("1", d1, 10, 50), en("2", d2, 10, 70), al("3", d3, 5, 50)};
        // 10 bought for 50 gives a cost of 5. 10 more for 70 give 20 worth 120, a cost of 6.
        // Selling 5 leaves 15 worth 90. Profit is 50 − 5·6 = 20, a margin of 20/50 = 40 %, and the
        // last sale price is 50/5 = 10.
        c.lineFigures = {{"EN/1/8", 10, 50, 5, 0, 10, 0, 10, 50},
                         {"EN/2/8", 20, 120, 6, 0, 20, 0, 10, 70},
                         {"AL/3/8", 15, 90, 6, 0, 15, 0, 5, 50}};
        c.article = {{"Stock", 15}, {"Existencias", 90}, {"PMC", 6},     {"CanCom", 20},   {"ImpCom", 120},
                     {"PUlCom", 7}, {"CanVen", 5},       {"ImpVen", 50}, {"PUlVen", 10},   {"Beneficio", 20},
                     {"Margen", 40}};
        c.articleDates = {{"FUlCom", d2}, {"FUlVen", d3}};
        c.shops = {{"", "A", 15}};
        all.push_back(c);
    }
    {
        StockCase c{"selling below zero, then a purchase"};
        c.lines = {en("1", d1, 2, 10), al("2", d2, 5, 40), en("3", d3, 10, 40)};
        // The sale leaves −3, valued at 0 and keeping the cost of 5. Buying 10 for 40 then gives 7
        // worth 28, and the cost becomes that purchase's price of 4.
        c.lineFigures = {{"EN/1/8", 2, 10, 5, 0, 2, 0, 2, 10},
                         {"AL/2/8", -3, 0, 5, 0, -3, 0, 5, 40},
                         {"EN/3/8", 7, 28, 4, 0, 7, 0, 10, 40}};
        c.article = {{"Stock", 7}, {"Existencias", 28}, {"PMC", 4}, {"CanCom", 12}, {"ImpCom", 50}, {"PUlCom", 4}};
        c.shops = {{"", "A", 7}};
        all.push_back(c);
    }
    {
        StockCase c{"an inventory counting 12 where the shop holds 9"};
        c.lines = {en("1", d1, 9, 18), in("2", d2, 12, 2)};
        // Counting 12 where 9 are held rewrites the inventory line to a quantity of 3 and a net of
        // 3·2 = 6. The purchase totals then read 9 + 3 = 12 and 18 + 6 = 24.
        c.lineFigures = {{"EN/1/8", 9, 18, 2, 0, 9, 0, 9, 18}, {"IN/2/8", 12, 24, 2, 0, 12, 0, 3, 6}};
        c.article = {{"Stock", 12}, {"Existencias", 24}, {"PMC", 2}, {"CanCom", 12}, {"ImpCom", 24}, {"PUlCom", 2}};
        c.articleDates = {{"FUlCom", d1}};
        c.shops = {{"", "A", 12}};
        all.push_back(c);
    }
    {
        StockCase c{"a sale and a purchase at the same date and time: the purchase first"};
        c.lines = {al("1", d1, 5, 50), en("2", d1, 10, 40)};
        // Both lines fall at d1 10:00. The purchase's mark sorts before the sale's, so the
        // purchase comes first even though the sale has the lower number. The sale then leaves 5
        // worth 5·4 = 20.
        c.lineFigures = {{"EN/2/8", 10, 40, 4, 0, 10, 0, 10, 40}, {"AL/1/8", 5, 20, 4, 0, 5, 0, 5, 50}};
        c.article = {{"Stock", 5}, {"Existencias", 20}, {"PMC", 4}};
        c.shops = {{"", "A", 5}};
        all.push_back(c);
    }
    {
        StockCase c{"a purchase that brings the stock back to zero gives its price as the cost"};
        c.lines = {en("1", d1, 2, 10), al("2", d2, 7, 70), en("3", d3, 5, 15)};
        // 2 at 5, then a sale of 7, leaves −5. Buying 5 for 15 brings the stock to 0, and the cost
        // becomes that purchase's price of 15/5 = 3.
        c.lineFigures = {{"EN/1/8", 2, 10, 5, 0, 2, 0, 2, 10},
                         {"AL/2/8", -5, 0, 5, 0, -5, 0, 7, 70},
                         {"EN/3/8", 0, 0, 3, 0, 0, 0, 5, 15}};
        c.article = {{"Stock", 0}, {"Existencias", 0}, {"PMC", 3}, {"PUlCom", 3}};
        c.shops = {{"", "A", 0}};
        all.push_back(c);
    }
    {
        StockCase c{"a transfer between two shops"};
        c.lines = {en("1", d1, 10, 30), movement("TR", "2", 8, d2, 4, 0).inShop("A").toShop("B"),
                   al("3", d3, 1, 5).inShop("B")};
        // The transfer line carries 0 in the article figures; the article stock stays at 10 across
        // it. It records A's 10 − 4 = 6 in StockTienda and B's 4 in StockTienda2. The sale of 1 at
        // B leaves B 3 and the article 9 worth 27.
        c.lineFigures = {{"EN/1/8", 10, 30, 3, 0, 10, 0, 10, 30},
                         {"TR/2/8", 0, 0, 0, 0, 6, 4, 4, 0},
                         {"AL/3/8", 9, 27, 3, 0, 3, 0, 1, 5}};
        c.article = {{"Stock", 9}, {"Existencias", 27}, {"PMC", 3}, {"CanVen", 1}};
        c.shops = {{"", "A", 6}, {"", "B", 3}};
        all.push_back(c);
    }
    {
        StockCase c{"removing a middle line"};
        c.lines = {en("1", d1, 10, 50), en("2", d2, 10, 70), al("3", d3, 5, 50)};
        c.afterwards = {removed(en("2", d2, 10, 70))};
        c.lineFigures = {{"EN/1/8", 10, 50, 5, 0, 10, 0, 10, 50}, {"AL/3/8", 5, 25, 5, 0, 5, 0, 5, 50}};
        c.article = {{"Stock", 5},   {"Existencias", 25}, {"PMC", 5},       {"CanCom", 10}, {"ImpCom", 50},
                     {"PUlCom", 5}, {"Beneficio", 25},   {"Margen", 50}};
        c.articleDates = {{"FUlCom", d1}};
        c.shops = {{"", "A", 5}};
        all.push_back(c);
    }
    {
        StockCase c{"pending transfers from, to and between other shops"};
        c.ownShop = "A";
        c.lines = {movement("PT", "1", 8, d1, 3, 0).inShop("A").toShop("B"),
                   movement("PT", "2", 8, d1, 5, 0).inShop("C").toShop("A"),
                   movement("PT", "3", 8, d2, 2, 0).inShop("B").toShop("C"),
                   movement("PT", "4", 8, d2, 6, 0).inShop("A")};
        c.lineFigures = {{"PT/1/8", 0, 0, 0, 0, 0, 0, 3, 0},
                         {"PT/2/8", 0, 0, 0, 0, 0, 0, 5, 0},
                         {"PT/3/8", 0, 0, 0, 0, 0, 0, 2, 0},
                         {"PT/4/8", 0, 0, 0, 0, 0, 0, 6, 0}};
        c.article = {{"StockPenT", 2}, {"Stock", 0}};
        // Shop A receives 5 from C and sends 3 to B, giving 2. B gets 3 and sends 2, giving 1. C
        // sends 5 and gets 2, giving −3. PT 4 has no target and changes no shop.
        c.shops = {{"", "A", 0, 0, 0, 2}, {"", "B", 0, 0, 0, 1}, {"", "C", 0, 0, 0, -3}};
        all.push_back(c);
    }
    {
        StockCase c{"a shop that only receives transfers; transfers without another shop move nothing"};
        c.lines = {en("1", d1, 10, 20), movement("TR", "2", 8, d2, 4, 0).inShop("A").toShop("D"),
                   movement("TR", "3", 8, d3, 1, 0).inShop("A"), movement("TR", "4", 8, d3, 2, 0).inShop("A").toShop("A")};
        // D has no lines of its own and still gets a row of 4. TR 3 has no target and TR 4 targets
        // its own shop, so both leave A at 6.
        c.lineFigures = {{"EN/1/8", 10, 20, 2, 0, 10, 0, 10, 20},
                         {"TR/2/8", 0, 0, 0, 0, 6, 4, 4, 0},
                         {"TR/3/8", 0, 0, 0, 0, 0, 0, 1, 0},
                         {"TR/4/8", 0, 0, 0, 0, 0, 0, 2, 0}};
        c.article = {{"Stock", 10}, {"Existencias", 20}, {"PMC", 2}};
        c.shops = {{"", "A", 6}, {"", "D", 4}};
        all.push_back(c);
    }
    {
        StockCase c{"types that touch no figure"};
        c.lines = {en("1", d1, 5, 10),          counter("PR", "2", 3, "B"), counter("CO", "3", 2, "A"),
                   counter("PO", "4", 1, "A"), counter("PM", "5", 1, "A"), counter("RE", "6", 1, "C"),
                   counter("", "7", 4, "A")};
        c.lineFigures = {{"EN/1/8", 5, 10, 2, 0, 5, 0, 5, 10}, {"PR/2/8", 0, 0, 0, 0, 0, 0, 3, 0},
                         {"CO/3/8", 0, 0, 0, 0, 0, 0, 2, 0},  {"PO/4/8", 0, 0, 0, 0, 0, 0, 1, 0},
                         {"PM/5/8", 0, 0, 0, 0, 0, 0, 1, 0},  {"RE/6/8", 0, 0, 0, 0, 0, 0, 1, 0},
                         {"/7/8", 0, 0, 0, 0, 0, 0, 4, 0}};
        // Only the purchase counts. PR, CO, PO, PM, RE and an empty type add to no total, pending
        // figure or running stock, and no row is made for shops B or C.
        c.article = {{"Stock", 5}, {"CanCom", 5}, {"ImpCom", 10}, {"CanVen", 0}, {"StockPenC", 0}};
        c.shops = {{"", "A", 5}};
        all.push_back(c);
    }
    {
        StockCase c{"gift lists and reservations"};
        c.reservations = true;
        c.variations = {{"R", 10}, {"A", 4}};
        c.lines = {en("1", d1, 10, 20).variation("R"), en("2", d1, 4, 8).variation("A").inShop("B")};
        c.lineFigures = {{"EN/1/8", 10, 20, 2, 10, 10, 0, 10, 20}, {"EN/2/8", 14, 28, 2, 4, 4, 0, 4, 8}};
        c.article = {{"Stock", 14}, {"Existencias", 28}, {"StockRes", 6}};
        // These StockRes values follow the trace given on addReservations. A/A has no lines and
        // still gets a row for its reservation.
        c.shops = {{"R", "A", 10, 0, 0, 0, 3}, {"A", "B", 4, 0, 0, 0, 1}, {"A", "A", 0, 0, 0, 0, 2}};
        all.push_back(c);
    }
    {
        StockCase c{"a third of a unit"};
        c.lines = {en("1", d1, 3, 1), al("2", d2, 1, 0.5)};
        // 3 bought for 1 gives a cost of 0.333333. Selling 1 for 0.5 leaves 2 worth 0.6667 and a
        // profit of 0.1667. The margin of 33.34 is that rounded profit over 0.5, not 33.33.
        c.lineFigures = {{"EN/1/8", 3, 1, 0.333333, 0, 3, 0, 3, 1}, {"AL/2/8", 2, 0.6667, 0.333333, 0, 2, 0, 1, 0.5}};
        c.article = {{"Stock", 2}, {"Existencias", 0.6667}, {"PMC", 0.333333}, {"PUlCom", 0.3333}, {"Beneficio", 0.1667},
                     {"Margen", 33.34}};
        c.shops = {{"", "A", 2}};
        all.push_back(c);
    }
    {
        StockCase c{"the article's stock and pending figures are the whole article's, not the own shop's"};
        c.ownShop = "A";
        c.lines = {en("1", d1, 10, 20),        en("2", d1, 5, 10).inShop("B"), counter("PC", "3", 3, "A"),
                   counter("PC", "4", 2, "B"), counter("PE", "5", 1, "B"),     counter("EX", "6", 4, "A")};
        c.lineFigures = {{"EN/1/8", 10, 20, 2, 0, 10, 0, 10, 20}, {"EN/2/8", 15, 30, 2, 0, 5, 0, 5, 10},
                         {"PC/3/8", 0, 0, 0, 0, 0, 0, 3, 0},     {"PE/5/8", 0, 0, 0, 0, 0, 0, 1, 0},
                         {"EX/6/8", 0, 0, 0, 0, 0, 0, 4, 0}};
        c.article = {{"Stock", 15}, {"Existencias", 30}, {"PMC", 2}, {"StockPenC", 5}, {"StockPenV", 1}, {"StockExpo", 4}};
        // The pending purchases 3 + 2 = 5, the pending sale 1 and the exhibited 4 are totalled
        // across shops A and B, although the own shop is A.
        c.shops = {{"", "A", 10, 3, 0, 0, 0, 4}, {"", "B", 5, 2, 1}};
        all.push_back(c);
    }
    {
        StockCase c{"several variations add up"};
        c.variations = {{"R", 5}, {"A", 4}};
        c.lines = {en("1", d1, 6, 12).variation("R"), en("2", d1, 4, 8).variation("A"), al("3", d2, 1, 3).variation("R")};
        // StockVar follows each variation on its own: R goes 6 then 5 after its sale, A stays 4.
        // The article stock adds them up to 10 and then 9.
        c.lineFigures = {{"EN/1/8", 6, 12, 2, 6, 6, 0, 6, 12},
                         {"EN/2/8", 10, 20, 2, 4, 4, 0, 4, 8},
                         {"AL/3/8", 9, 18, 2, 5, 5, 0, 1, 3}};
        c.article = {{"Stock", 9}, {"Existencias", 18}, {"PMC", 2}};
        c.shops = {{"R", "A", 5}, {"A", "A", 4}};
        all.push_back(c);
    }
    {
        StockCase c{"a negative stock is worth nothing"};
        c.lines = {en("1", d1, 2, 10), al("2", d2, 5, 40)};
        c.lineFigures = {{"EN/1/8", 2, 10, 5, 0, 2, 0, 2, 10}, {"AL/2/8", -3, 0, 5, 0, -3, 0, 5, 40}};
        c.article = {{"Stock", -3}, {"Existencias", 0}, {"PMC", 5}};
        c.shops = {{"", "A", -3}};
        all.push_back(c);
    }
    {
        StockCase c{"the totals count an inventory line with its rewritten quantity"};
        c.lines = {en("1", d1, 9, 18), in("2", d2, 12, 2), al("3", d3, 2, 10)};
        c.lineFigures = {{"EN/1/8", 9, 18, 2, 0, 9, 0, 9, 18},
                         {"IN/2/8", 12, 24, 2, 0, 12, 0, 3, 6},
                         {"AL/3/8", 10, 20, 2, 0, 10, 0, 2, 10}};
        c.article = {{"Stock", 10}, {"Existencias", 20}, {"CanCom", 12}, {"ImpCom", 24}, {"CanVen", 2}, {"ImpVen", 10}};
        c.shops = {{"", "A", 10}};
        all.push_back(c);
    }
    {
        StockCase c{"an inventory line saved and taken out again leaves the totals as they were"};
        c.lines = {en("1", d1, 9, 18), in("2", d2, 12, 2)};
        c.afterwards = {removed(in("2", d2, 12, 2))};
        c.lineFigures = {{"EN/1/8", 9, 18, 2, 0, 9, 0, 9, 18}};
        c.article = {{"Stock", 9}, {"Existencias", 18}, {"CanCom", 9}, {"ImpCom", 18}};
        c.shops = {{"", "A", 9}};
        all.push_back(c);
    }
    {
        StockCase c{"an inventory line that once matched the stock keeps its value"};
        c.lines = {en("1", d1, 12, 24), in("2", d2, 12, 2)};
        c.afterwards = {changed(en("1", d1, 10, 20))};
        // The inventory first matched the stock, leaving a difference of 0. Once the purchase
        // drops to 10, its stored count of 12 yields a difference of 2 worth 4, so it is
        // recomputed from Inv, not from its saved quantity.
        c.lineFigures = {{"EN/1/8", 10, 20, 2, 0, 10, 0, 10, 20}, {"IN/2/8", 12, 24, 2, 0, 12, 0, 2, 4}};
        c.article = {{"Stock", 12}, {"Existencias", 24}, {"PMC", 2}, {"CanCom", 12}, {"ImpCom", 24}};
        c.shops = {{"", "A", 12}};
        all.push_back(c);
    }
    {
        // Weighed goods: the count first becomes a line of 0.0001 kg, then its own weight again.
        StockCase c{"a count rewritten to a ten-thousandth and back keeps its value"};
        c.lines = {en("1", d1, 2.4999, 10.6246), in("2", d2, 2.5, 4.25)};
        c.afterwards = {removed(en("1", d1, 2.4999, 10.6246))};
        // The count first differs by 0.0001 from the purchase. With the purchase removed, the line
        // becomes the whole 2.5 at 4.25, worth 10.625.
        c.lineFigures = {{"IN/2/8", 2.5, 10.625, 4.25, 0, 2.5, 0, 2.5, 10.625}};
        c.article = {{"Stock", 2.5}, {"Existencias", 10.625}, {"PMC", 4.25}, {"CanCom", 2.5}, {"ImpCom", 10.625}};
        c.shops = {{"", "A", 2.5}};
        all.push_back(c);
    }
    {
        StockCase c{"lines without a shop keep a running stock of their own"};
        c.lines = {en("1", d1, 10, 20).inShop(""), al("2", d2, 3, 9).inShop(""), in("3", d3, 5, 0).inShop(""),
                   en("4", d2, 4, 8)};
        // In key order, the d2 purchase at A precedes the d2 sale. The empty shop runs 10, 7, then
        // a count of 5, which rewrites the inventory to −2. The count has no price, so its net is
        // 0 and the cost stays 2. Only shop A gets a Stocks row.
        c.lineFigures = {{"EN/1/8", 10, 20, 2, 0, 10, 0, 10, 20},
                         {"EN/4/8", 14, 28, 2, 0, 4, 0, 4, 8},
                         {"AL/2/8", 11, 22, 2, 0, 7, 0, 3, 9},
                         {"IN/3/8", 9, 18, 2, 0, 5, 0, -2, 0}};
        c.article = {{"Stock", 9}, {"Existencias", 18}, {"PMC", 2}, {"CanCom", 12}, {"ImpCom", 28}};
        c.shops = {{"", "A", 4}};
        all.push_back(c);
    }
    {
        StockCase c{"the last purchase and sale follow removals and changes"};
        c.lines = {en("1", d1, 10, 50), en("2", d2, 10, 70), al("3", d3, 2, 20), al("4", d4, 2, 30)};
        c.afterwards = {removed(en("2", d2, 10, 70)), changed(al("4", d2, 2, 30))};
        c.lineFigures = {{"EN/1/8", 10, 50, 5, 0, 10, 0, 10, 50},
                         {"AL/4/8", 8, 40, 5, 0, 8, 0, 2, 30},
                         {"AL/3/8", 6, 30, 5, 0, 6, 0, 2, 20}};
        c.article = {{"Stock", 6},      {"Existencias", 30}, {"PMC", 5},       {"CanCom", 10},
                     {"ImpCom", 50},    {"PUlCom", 5},       {"CanVen", 4},    {"ImpVen", 50},
                     {"PUlVen", 10},    {"Beneficio", 30},   {"Margen", 60}};
        c.articleDates = {{"FUlCom", d1}, {"FUlVen", d3}};
        c.shops = {{"", "A", 6}};
        all.push_back(c);
    }
    {
        StockCase c{"an article that keeps no stock still totals its purchases and sales"};
        c.keepsStock = false;
        c.cost = 3;
        c.lines = {en("1", d1, 10, 50), al("2", d2, 4, 60)};
        c.lineFigures = {{"EN/1/8", 0, 0, 0, 0, 0, 0, 10, 50}, {"AL/2/8", 0, 0, 0, 0, 0, 0, 4, 60}};
        // The lines carry no stock figures and no Stocks row is made. The cost comes from the
        // article's own Costo of 3, and the margin is 40 out of sales of 60.
        c.article = {{"Stock", 0},  {"Existencias", 0}, {"PMC", 3},       {"CanCom", 10},    {"ImpCom", 50},
                     {"PUlCom", 5}, {"CanVen", 4},      {"ImpVen", 60},   {"PUlVen", 15},    {"Beneficio", 40},
                     {"Margen", 66.6667}};
        c.articleDates = {{"FUlCom", d1}, {"FUlVen", d2}};
        all.push_back(c);
    }
    return all;
}

class StockCases : public ::testing::TestWithParam<StockCase>
{
protected:
    TempDir dir;
};

TEST_P(StockCases, EveryWayGivesTheSameFigures)
{
    const StockCase &c = GetParam();
    // Each way gets its own file, so the three runs cannot see each other's rows.
    RetailDatabase keyOrder(dir.file("key.db")), reverse(dir.file("reverse.db")), recalculated(dir.file("all.db"));
    run(keyOrder, c, Way::KeyOrder);
    run(reverse, c, Way::ReverseOrder);
    run(recalculated, c, Way::Recalculation);
    const StockSnapshot byKey = keyOrder.snapshot(), byReverse = reverse.snapshot(),
                        byAll = recalculated.snapshot();
    expectFigures(c, byKey, Way::KeyOrder);
    expectFigures(c, byReverse, Way::ReverseOrder);
    expectFigures(c, byAll, Way::Recalculation);
    // Besides matching the expected figures, the line-by-line ways must agree with the
    // recalculation on every column the snapshot holds, including those the case does not list.
    EXPECT_EQ(differences(byAll, byKey, 1e-4), "");
    EXPECT_EQ(differences(byAll, byReverse, 1e-4), "");

    // Recomputing what was saved line by line gives the same again, and a second
    // recomputation changes nothing at all.
    keyOrder.use();
    STOCKARTICULO("ART");
    // After a recomputation, the figures saved line by line must still hold within 1e-4.
    EXPECT_EQ(differences(byKey, keyOrder.snapshot(), 1e-4), "");
    recalculated.use();
    STOCKARTICULO("ART");
    // The second recomputation is compared at tolerance 0: it must rewrite exactly what the first
    // one wrote.
    EXPECT_EQ(differences(byAll, recalculated.snapshot(), 0), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, StockCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<StockCase> &info) {
                             std::string name;
                             // Characters other than letters and digits become '_', because gtest
                             // parameter names may hold only those and '_'.
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
