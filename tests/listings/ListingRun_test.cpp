// Listing runs: group breaks, subtotals and totals, the held-back and last-row cells,
// references between columns, events and the errors that stop a run.
#include "RecordingWriter.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/Parametros.h"
#include "listings/ArrayDataset.h"
#include "listings/ListingProgress.h"
#include "listings/QZListado.h"

#include <gtest/gtest.h>

namespace {

// Every column gets the heading "T", so the COL lines of the log show "T" unless the heading is
// changed afterwards; totalizar asks for the column to be summed into subtotals and totals.
QZListadoColumna column(const std::string &contenido, const std::string &tipo = "C", bool totalizar = false,
                        const std::string &agrupar = {})
{
    QZListadoColumna c;
    c.Titulo = "T";
    c.Contenido = contenido;
    c.Tipo = tipo;
    c.Totalizar = totalizar;
    c.Agrupar = agrupar;
    return c;
}

// An empty contenido makes the group headless. The default totals text has its mark replaced by a
// count when written, for instance "Subtotal (2)".
QZListadoGrupo group(const std::string &expresion, const std::string &contenido, const std::string &totales = "Subtotal (#)")
{
    QZListadoGrupo g;
    g.Expresion = expresion;
    g.Contenido = contenido;
    g.Totales = totales;
    return g;
}

// Rows of (family, code, amount).
std::shared_ptr<ArrayDataset> articles(const Rows &rows)
{
    // The field names are what column expressions reach as :Familia, :Codigo and :Importe, and
    // each row gives its three values in that order.
    return std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Familia", "Articulos", "", 'C'}, {"Codigo", "Articulos", "", 'C'},
                                  {"Importe", "Articulos", "", 'N'}},
        rows);
}

// Each test prints through a RecordingWriter into log and compares text lines; alerts collects the
// messages a run raises instead of showing them.
class ListingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Date expectations such as 31/12/2026 and the empty "  /  /    " rely on the program's
        // date settings being applied before any print.
        applyProgramDateSettings();
        // Every writer the listing asks for logs its title first and shares log; writerReady
        // becomes its lOk, so setting it false before Print makes the writer refuse.
        setListingWriterFactory([this](const std::string &title, std::optional<bool> &, std::string &, bool) {
            log.push_back("TITLE " + title);
            return std::make_unique<RecordingWriter>(log, writerReady);
        });
        // A run's error messages come through this function; its first argument is kept so tests
        // can match the exact text, and an empty value is returned.
        registerFunction("METROMSGALERT", [this](const Arguments &a) {
            alerts.push_back(a.at(0).text());
            return Value();
        });
    }
    void TearDown() override
    {
        // The factory, progress runner and functions are process-wide, so they are cleared here or
        // a later test would record into a destroyed fixture's log. GETPICTURE is registered by
        // one test only but removed after every one.
        setListingWriterFactory(nullptr);
        setListingProgressRunner(nullptr);
        unregisterFunction("METROMSGALERT");
        unregisterFunction("GETPICTURE");
    }

    // The lines of the log from the first row, heading or total on, without the closing END.
    std::vector<std::string> body() const
    {
        // TITLE, LEYENDA, COL and CABECERA lines and the final END are dropped, leaving what a run
        // writes for its records.
        std::vector<std::string> out;
        for (const std::string &line : log)
            if (line.rfind("ROW", 0) == 0 || line.rfind("GROUP", 0) == 0 || line.rfind("TOTAL", 0) == 0 ||
                line == "EJECT")
                out.push_back(line);
        return out;
    }

    // Writers hold a reference to this vector; cases that reuse the fixture clear it by hand.
    std::vector<std::string> log;
    std::vector<std::string> alerts;
    bool writerReady = true;
    // One listing serves every case of a test, and Print leaves its columns, groups and dataset in
    // place, so loops must reset them.
    QZListado listing{"ARTICULOS"};
};

using Lines = std::vector<std::string>;

// A subtotal is written only for a group of two or more records, and the grand total only when two
// or more groups came before it: one group of two gives "Subtotal (2): |12" and no Totales line,
// while groups A, B and C give 5 + 3 + 10 = 18. The text column's total cell stays empty, hence
// the leading bar.
TEST_F(ListingRunTest, RecordCountsDecideWhichTotalsAreWritten)
{
    listing.aGrupos = {group(":Familia", "'Familia ' + :Familia")};
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
    const struct
    {
        const char *name;
        Rows rows;
        Lines expected;
    } cases[] = {
        {"empty", {}, {}},
        {"one record", {{"A", "a1", 5}}, {"GROUP Familia A", "ROW a1|5"}},
        {"two records in one group",
         {{"A", "a1", 5}, {"A", "a2", 7}},
         {"GROUP Familia A", "ROW a1|5", "ROW a2|7", "TOTAL Subtotal (2): |12"}},
        {"groups of one, two and one",
         {{"A", "a1", 5}, {"B", "b1", 1}, {"B", "b2", 2}, {"C", "c1", 10}},
         {"GROUP Familia A", "ROW a1|5", "GROUP Familia B", "ROW b1|1", "ROW b2|2", "TOTAL Subtotal (2): |3",
          "GROUP Familia C", "ROW c1|10", "TOTAL Totales: |18"}},
    };
    for (const auto &c : cases) {
        // Each case starts from an empty log and a fresh dataset on the same listing.
        log.clear();
        listing.oDataset = articles(c.rows);
        listing.Print();
        EXPECT_EQ(body(), c.expected) << c.name;
        // END is written even for the empty dataset, so the log is never empty; the assertion
        // guards back().
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "END") << c.name;
    }
}

// With no groups the records themselves are counted: one record writes no total, two write 5 +
// (-2) = 3.
TEST_F(ListingRunTest, WithoutGroupsTheGrandTotalNeedsTwoRecords)
{
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
    listing.oDataset = articles({{"A", "a1", 5}});
    listing.Print();
    EXPECT_EQ(body(), (Lines{"ROW a1|5"}));
    log.clear();
    listing.oDataset = articles({{"A", "a1", 5}, {"A", "a2", -2}});
    listing.Print();
    EXPECT_EQ(body(), (Lines{"ROW a1|5", "ROW a2|-2", "TOTAL Totales: |3"}));
}

TEST_F(ListingRunTest, ACountLabelAloneAsksForTheGrandTotal)
{
    // No column is totalled, so only the label decides whether the grand total line appears.
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N")};
    Rows rows;
    for (int i = 0; i < 1234; ++i)
        rows.push_back({"A", "x", i});
    const struct
    {
        const char *label;
        const char *lastLine;
    } cases[] = {{"Lineas: #", "TOTAL Lineas: 1.234: |"}, {"Lineas: ##", "ROW x|1233"}, {"Lineas", "ROW x|1233"}};
    for (const auto &c : cases) {
        log.clear();
        listing.Totales = c.label;
        listing.oDataset = articles(rows);
        listing.Print();
        EXPECT_EQ(body().back(), c.lastLine) << c.label;
        // 1234 rows, plus one line when a total is expected.
        EXPECT_EQ(body().size(), std::string(c.lastLine).rfind("TOTAL", 0) == 0 ? 1235u : 1234u);
    }
}

// TEXTOTOTALES replaces only the first lone #, grouping thousands with dots: "#-#" with 12 gives
// "12-#", a doubled "##" stays as text and a zero count is written as 0.
TEST_F(ListingRunTest, TotalTextsReplaceTheFirstMarkByTheCount)
{
    const struct
    {
        const char *text;
        double n;
        const char *expected;
    } cases[] = {{"Lineas: #", 1234, "Lineas: 1.234"}, {"# filas", 1234567, "1.234.567 filas"},
                 {"Total", 3, "Total"},                {"a##b", 5, "a##b"},
                 {"a#", 0, "a0"},                      {"#-#", 12, "12-#"}};
    for (const auto &c : cases)
        EXPECT_EQ(TEXTOTOTALES(c.text, c.n), c.expected) << c.text;
}

TEST_F(ListingRunTest, ColumnsReferToEarlierAndLaterColumns)
{
    // Column 2 needs column 3, computed after it; column 4 subtracts a negative column.
    listing.aColumnas = {column(":Codigo"), column("#3 * 2", "N"), column(":Importe", "N"),
                         column("#2-#3", "N"), column("#", "N")};
    listing.oDataset = articles({{"A", "a1", -3}});
    listing.Print();
    // A bare # as a whole column raises no alert and gives an empty cell.
    EXPECT_TRUE(alerts.empty());
    // #3 * 2 takes -3 to -6 although column 3 is computed later, and #2-#3 is -6 - (-3) = -3.
    EXPECT_EQ(body(), (Lines{"ROW a1|-6|-3|-3|"}));
}

// Agrupar "I" keeps a cell only on its group's first row and "F" only on its last: a1 shows family
// A, a3 shows amount 3, and b1, first and last of B, shows both.
TEST_F(ListingRunTest, TheFirstAndLastCellsOfAGroup)
{
    listing.aGrupos = {group(":Familia", "")};
    listing.aColumnas = {column(":Codigo"), column(":Familia", "C", false, "I"), column(":Importe", "N", false, "F")};
    listing.oDataset = articles({{"A", "a1", 1}, {"A", "a2", 2}, {"A", "a3", 3}, {"B", "b1", 4}});
    listing.Print();
    EXPECT_EQ(body(), (Lines{"ROW a1|A|", "ROW a2||", "ROW a3||3", "ROW b1|B|4"}));
}

TEST_F(ListingRunTest, TwoGroupLevels)
{
    listing.aGrupos = {group(":Familia", "'Familia ' + :Familia", "Familia #"),
                       group("LEFT(:Codigo, 1)", "'Letra ' + LEFT(:Codigo, 1)", "Letra #")};
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
    listing.oDataset = articles({{"A", "x1", 1}, {"A", "x2", 2}, {"A", "y1", 3}, {"B", "z1", 4}, {"B", "w1", 5}});
    listing.Print();
    // Letter y and letters z and w hold one record each, so they get no subtotal; a family counts
    // the letter groups inside it, hence "Familia 2" for A's three records summing 1 + 2 + 3 = 6,
    // and the grand total 6 + 9 = 15 appears because there are two families.
    EXPECT_EQ(body(), (Lines{"GROUP Familia A", "GROUP Letra x", "ROW x1|1", "ROW x2|2", "TOTAL Letra 2: |3",
                             "GROUP Letra y", "ROW y1|3", "TOTAL Familia 2: |6", "GROUP Familia B", "GROUP Letra z",
                             "ROW z1|4", "GROUP Letra w", "ROW w1|5", "TOTAL Familia 2: |9", "TOTAL Totales: |15"}));
}

TEST_F(ListingRunTest, AnOuterChangeClosesEveryGroupInsideIt)
{
    listing.aGrupos = {group(":Familia", "'F ' + :Familia"), group(":Codigo", "'C ' + :Codigo")};
    listing.aColumnas = {column(":Importe", "N", true)};
    listing.oDataset = articles({{"A", "x", 1}, {"A", "x", 2}, {"B", "x", 4}, {"B", "x", 8}, {"B", "y", 16}});
    listing.Print();
    // Code x goes on from family A into B, yet B's change opens a new "C x" heading. Family A
    // holds one code group, so its subtotal is not written; B's groups x and y give "Subtotal (2):
    // 28" from 4 + 8 + 16, and the grand total is 3 + 28 = 31.
    EXPECT_EQ(body(), (Lines{"GROUP F A", "GROUP C x", "ROW 1", "ROW 2", "TOTAL Subtotal (2): 3", "GROUP F B",
                             "GROUP C x", "ROW 4", "ROW 8", "TOTAL Subtotal (2): 12", "GROUP C y", "ROW 16",
                             "TOTAL Subtotal (2): 28", "TOTAL Totales: 31"}));
}

TEST_F(ListingRunTest, AGroupWithoutHeadingNeverShowsItsSubtotals)
{
    listing.aGrupos = {group(":Familia", "")};
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
    int raised = 0;
    // The total handler is raised three times against a single Totales line written, so a headless
    // group's subtotals still reach OnTotal.
    listing.OnTotal = [&](QZListado &, int, std::string &, Row &) {
        ++raised;
        return Value();
    };
    listing.oDataset = articles({{"A", "a1", 1}, {"A", "a2", 2}, {"B", "b1", 4}, {"B", "b2", 8}});
    listing.Print();
    EXPECT_EQ(body(), (Lines{"ROW a1|1", "ROW a2|2", "ROW b1|4", "ROW b2|8", "TOTAL Totales: |15"}));
    EXPECT_EQ(raised, 3);
}

// Across these cases the summed column appears in exactly one total line whenever there are two or
// more records, whether that line is a group's subtotal or Totales; the single record writes none.
TEST_F(ListingRunTest, ATotalledColumnShowsItsTotalOnceWhateverGroupsHaveNoHeading)
{
    const QZListadoGrupo family = group(":Familia", "'Familia ' + :Familia", "Familia #");
    const QZListadoGrupo familyWithoutHeading = group(":Familia", "", "Familia #");
    const QZListadoGrupo letter = group("LEFT(:Codigo, 1)", "'Letra ' + LEFT(:Codigo, 1)", "Letra #");
    const QZListadoGrupo letterWithoutHeading = group("LEFT(:Codigo, 1)", "", "Letra #");
    const struct
    {
        const char *name;
        std::vector<QZListadoGrupo> groups;
        Rows rows;
        Lines expected;
    } cases[] = {
        {"the only group, headless, holding every row",
         {familyWithoutHeading},
         {{"A", "a1", 1}, {"A", "a2", 2}, {"A", "a3", 4}},
         {"ROW a1|1", "ROW a2|2", "ROW a3|4", "TOTAL Totales: |7"}},
        {"a headless outer group holding one family",
         {familyWithoutHeading, letter},
         {{"A", "x1", 1}, {"A", "x2", 2}, {"A", "y1", 4}},
         {"GROUP Letra x", "ROW x1|1", "ROW x2|2", "TOTAL Letra 2: |3", "GROUP Letra y", "ROW y1|4",
          "TOTAL Totales: |7"}},
        {"a headless inner group under one family",
         {family, letterWithoutHeading},
         {{"A", "x1", 1}, {"A", "x2", 2}},
         {"GROUP Familia A", "ROW x1|1", "ROW x2|2", "TOTAL Familia 2: |3"}},
        {"a headless inner group of one record each",
         {family, letterWithoutHeading},
         {{"A", "x1", 1}, {"A", "y1", 2}},
         {"GROUP Familia A", "ROW x1|1", "ROW y1|2", "TOTAL Familia 2: |3"}},
        {"a headed inner group alone under a headless family",
         {familyWithoutHeading, letter},
         {{"A", "x1", 1}, {"A", "x2", 2}},
         {"GROUP Letra x", "ROW x1|1", "ROW x2|2", "TOTAL Letra 2: |3"}},
        {"a single record",
         {familyWithoutHeading},
         {{"A", "a1", 1}},
         {"ROW a1|1"}},
    };
    for (const auto &c : cases) {
        log.clear();
        // Groups and columns are set again for every case since the listing is shared.
        listing.aGrupos = c.groups;
        listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
        listing.oDataset = articles(c.rows);
        listing.Print();
        EXPECT_EQ(body(), c.expected) << c.name;
    }
}

TEST_F(ListingRunTest, AMarginTotalOverAZeroTotalIsZero)
{
    // The loaded definition has eight columns; column 7's total is computed from the totals of
    // columns 8 and 5 instead of being summed.
    listing.Load("RENTABILIDADXARTICULO_0001");
    ASSERT_EQ(listing.aColumnas.size(), 8u);
    ASSERT_EQ(listing.aColumnas[6].Total, "#8*100/#5");
    listing.oDataset = std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Codigo", "", "", 'C'},   {"Nombre", "", "", 'C'}, {"Unidades", "", "", 'N'},
                                  {"Bruto", "", "", 'N'},    {"Neto", "", "", 'N'},   {"Coste", "", "", 'N'},
                                  {"Beneficio", "", "", 'N'}},
        Rows{{"1", "Uno", 1, 0, 0, 0, 0}, {"2", "Dos", 1, 0, 0, 0, 0}});

    CompiledExpression compiled;
    std::string type;
    const Row zeroRow(8, Value(0));
    // Validating against a row of zeros as column 7 shows the expression is numeric and that
    // 0*100/0 evaluates to 0 instead of failing.
    ASSERT_TRUE(listing.ValidarExpresion("#8*100/#5", compiled, type, &zeroRow, 7));
    EXPECT_EQ(type, "N");
    EXPECT_EQ(listing.Evaluar(compiled, &zeroRow), Value(0));

    listing.Print();
    EXPECT_TRUE(alerts.empty());
    // With all-zero data the run raises no alert and the margin total is 0, while Unidades totals
    // 1 + 1 = 2.
    EXPECT_EQ(body().back(), "TOTAL Totales: ||2|0|0|0|0|0");

    log.clear();
    listing.oDataset = std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Codigo", "", "", 'C'},   {"Nombre", "", "", 'C'}, {"Unidades", "", "", 'N'},
                                  {"Bruto", "", "", 'N'},    {"Neto", "", "", 'N'},   {"Coste", "", "", 'N'},
                                  {"Beneficio", "", "", 'N'}},
        Rows{{"1", "Uno", 1, 120, 100, 80, 20}, {"2", "Dos", 2, 360, 300, 270, 30}});
    listing.Print();
    // Row margins are 20*100/100 = 20 and 30*100/300 = 10, but the total is worked from the
    // totals, 50*100/400 = 12.5, not the sum of the margins.
    EXPECT_EQ(body(), (Lines{"ROW 1|Uno|1|120|100|80|20|20", "ROW 2|Dos|2|360|300|270|10|30",
                             "TOTAL Totales: ||3|480|400|350|12.5|50"}));
}

TEST_F(ListingRunTest, AnUnknownFunctionStopsTheRunWithTheColumnsMessage)
{
    // FORMATIBAN is not registered, so column 3 fails validation before any row is read.
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N"), column("FORMATIBAN(:Iban)")};
    listing.oDataset = std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Codigo", "", "", 'C'}, {"Importe", "", "", 'N'}, {"Iban", "", "", 'C'}},
        Rows{{"a", 1, "ES00"}});
    listing.Print();
    ASSERT_EQ(alerts.size(), 1u);
    // The message counts columns from 1 and quotes the expression after a blank line.
    EXPECT_EQ(alerts[0], "Hay un error en el contenido de la columna 3:\r\n\r\nFORMATIBAN(:Iban)");
    EXPECT_TRUE(body().empty());
    // Nothing is listed, yet the writer is still ended.
    EXPECT_EQ(log.back(), "END");
}

// Each case breaks one kind of expression on an otherwise valid listing; messages number columns
// and groups from 1 and name the part: content, sum, total, group expression or group content.
// Messages with accented letters use the ANSI literal to match the alert's encoding.
TEST_F(ListingRunTest, EveryKindOfInvalidExpressionHasItsMessage)
{
    const struct
    {
        std::function<void(QZListado &)> change;
        const char *message;
    } cases[] = {
        {[](QZListado &l) { l.aColumnas[1].Contenido = ":NoExiste"; },
         "Hay un error en el contenido de la columna 2:\r\n\r\n:NoExiste"},
        {[](QZListado &l) { l.aColumnas[1].Contenido = ":Importe("; },
         "Hay un error en el contenido de la columna 2:\r\n\r\n:Importe("},
        {[](QZListado &l) { l.aColumnas[1].Suma = "#1 * 2"; },
         "Hay un error en la expresión para la suma de la columna 2:\r\n\r\n#1 * 2"_ansi},
        {[](QZListado &l) { l.aColumnas[1].Total = "#1 +"; },
         "Hay un error en la expresión para el total de la columna 2:\r\n\r\n#1 +"_ansi},
        {[](QZListado &l) { l.aGrupos = {group("a:Familia", "")}; },
         "Hay un error en la expresión del grupo 1:\r\n\r\na:Familia"_ansi},
        {[](QZListado &l) { l.aGrupos = {group(":Familia", "'x'"), group(":Codigo", "'ok'\r\nIMPUESTO()")}; },
         "Hay un error en el contenido del grupo 2:\r\n\r\n'ok'\r\nIMPUESTO()"},
    };
    for (const auto &c : cases) {
        alerts.clear();
        log.clear();
        listing.aGrupos.clear();
        // Columns and groups are reset so only the case's change is invalid.
        listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
        c.change(listing);
        listing.oDataset = articles({{"A", "a1", 5}, {"A", "a2", 6}});
        listing.Print();
        ASSERT_EQ(alerts.size(), 1u) << c.message;
        EXPECT_EQ(alerts[0], c.message);
        // One bad expression stops the whole run before any row is written.
        EXPECT_TRUE(body().empty()) << c.message;
    }
}

TEST_F(ListingRunTest, FieldValuesTakePartAsTheyAre)
{
    // The note holds quotes, apostrophes, a backslash, a line break and a euro sign; the expected
    // cells show it enters expressions as a value and is not spliced into their text.
    const std::string note = "He said \"it's\"\r\nnext 'line' \\ €"_ansi;
    listing.aColumnas = {column(":Nota + '|'"), column(":Nota"), column("TOSTR(:Precio * 2) + DTOC(:Fecha)"),
                         column("IIF(:Activo, 'si', 'no') + :Vacio"), column(":Fecha + 1", "D")};
    listing.oDataset = std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Nota", "", "", 'C'},
                                  {"Precio", "", "", 'N'},
                                  {"Fecha", "", "", 'D'},
                                  {"Activo", "", "", 'L'},
                                  {"Vacio", "", "", 'C'}},
        Rows{{note, Value(), Value(), Value(), Value()}, {note, 2.5, makeDate(2026, 12, 31), true, "!"}});
    listing.Print();
    // In the first row the null price doubles to 0, the null date gives the empty date shape, the
    // null flag takes IIF's 'no', a null text adds nothing and the empty date plus one stays
    // empty; in the second, 2.5 * 2 = 5 and 31/12/2026 + 1 = 01/01/2027. The double bar is the
    // note's own '|' before the separator.
    EXPECT_EQ(body(), (Lines{"ROW " + note + "||" + note + "|0  /  /    |no|  /  /    ",
                             "ROW " + note + "||" + note + "|531/12/2026|si!|01/01/2027"}));
}

TEST_F(ListingRunTest, HandlersChangeAndSuppressItems)
{
    listing.aGrupos = {group(":Familia", "'Familia ' + :Familia")};
    listing.aColumnas = {column(":Codigo"), column(":Importe", "N", true)};
    listing.oDataset = articles({{"A", "a1", 5}, {"A", "a2", 7}, {"B", "b1", 1}, {"B", "b2", 1}});
    // Returning false for a2 hides that row.
    listing.OnRow = [](QZListado &, Row &row) { return Value(row[0].text() != "a2"); };
    // The group handler gets the heading lines and the level, 1 for the only group; an added line
    // reaches the writer joined by '/'.
    listing.OnGroup = [](QZListado &, int level, std::vector<std::string> &lines) {
        lines.push_back("nivel " + std::to_string(level));
        return Value();
    };
    // The total handler may edit the label; level 0 is the grand total, so Totales becomes
    // "Totales generales".
    listing.OnTotal = [](QZListado &, int level, std::string &text, Row &) {
        text += level == 0 ? " generales" : "";
        // Returning true or an empty value both keep the total written, as both subtotals in the
        // expectation show.
        return Value(text != "Subtotal (2)" || level != 1 ? Value() : Value(true));
    };
    listing.Print();
    // a2 is not written but counts and sums.
    EXPECT_EQ(body(), (Lines{"GROUP Familia A/nivel 1", "ROW a1|5", "TOTAL Subtotal (2): |12", "GROUP Familia B/nivel 1",
                             "ROW b1|1", "ROW b2|1", "TOTAL Subtotal (2): |2", "TOTAL Totales generales: |14"}));

    log.clear();
    // Returning false suppresses every total, group and grand alike.
    listing.OnTotal = [](QZListado &, int, std::string &, Row &) { return Value(false); };
    listing.Print();
    EXPECT_EQ(body(), (Lines{"GROUP Familia A/nivel 1", "ROW a1|5", "GROUP Familia B/nivel 1", "ROW b1|1", "ROW b2|1"}));
}

TEST_F(ListingRunTest, AGroupWithPaginaStartsANewPage)
{
    listing.aGrupos = {group(":Familia", "'F ' + :Familia")};
    // With Pagina each group heading, the first included, is preceded by a page eject.
    listing.aGrupos[0].Pagina = true;
    listing.aColumnas = {column(":Codigo")};
    listing.oDataset = articles({{"A", "a1", 1}, {"B", "b1", 1}});
    listing.Print();
    EXPECT_EQ(body(), (Lines{"EJECT", "GROUP F A", "ROW a1", "EJECT", "GROUP F B", "ROW b1"}));
}

TEST_F(ListingRunTest, ColumnsReachTheWriterWithTheirHeadingsAndPictures)
{
    // The named picture "=PRECIO" becomes a mask; any other argument is given back unchanged.
    registerFunction("GETPICTURE", [](const Arguments &a) {
        return Value(a.at(0).text() == "=PRECIO" ? std::string("@E 999,999.99") : a.at(0).text());
    });
    listing.Titulo = "Precios";
    listing.Leyenda = "Solo tienda 1";
    QZListadoColumna computed = column(":Codigo");
    // A heading starting with one = is evaluated, giving "Imp. 21%", while "==x" reaches the
    // writer as written.
    computed.Titulo = "='Imp. ' + TOSTR(21) + '%'";
    QZListadoColumna literal = column(":Codigo");
    literal.Titulo = "==x";
    QZListadoColumna named = column(":Importe", "N");
    // A named picture reaches the writer with width and decimals unset, shown as "-", and with its
    // alignment.
    named.Formato = "=PRECIO";
    named.Alineacion = "R";
    QZListadoColumna sized = column(":Importe", "N");
    sized.Longitud = 8;
    sized.Decimales = 2;
    sized.Formato = "@E 9999.99";
    QZListadoColumna wrapped = column(":Codigo");
    // A multiline column reaches the writer typed M with its length; columns without a length or
    // decimals give 0|0.
    wrapped.Multilinea = true;
    wrapped.Longitud = 20;
    listing.aColumnas = {computed, literal, named, sized, wrapped};
    // The dataset is empty, so the log holds only title, legend, columns and END.
    listing.oDataset = articles({});
    listing.Print();
    EXPECT_EQ(log, (Lines{"TITLE Precios", "LEYENDA Solo tienda 1", "COL Imp. 21%|C|0|0||", "COL ==x|C|0|0||",
                          "COL T|N|-|-|@E 999,999.99|R", "COL T|N|8|2|@E 9999.99|", "COL T|M|20|0||", "END"}));
}

TEST_F(ListingRunTest, AFailingComputedHeadingReachesTheCallerAndTheWriterIsEnded)
{
    QZListadoColumna tax = column(":Codigo");
    tax.Titulo = "=Impuesto()";
    listing.aColumnas = {tax};
    listing.oDataset = articles({{"A", "a1", 1}});
    // The heading's failure is not turned into an alert: the ErrorObject escapes Print.
    EXPECT_THROW(listing.Print(), ErrorObject);
    // Even so the writer receives End and the listing drops its writer.
    EXPECT_EQ(log.back(), "END");
    EXPECT_EQ(listing.oListado, nullptr);
}

TEST_F(ListingRunTest, ACancelledWriterListsNothing)
{
    // A writer reporting not ok stops the run once it is created; only the factory's line, with
    // the empty default title, and END are logged.
    writerReady = false;
    listing.aColumnas = {column(":Codigo")};
    listing.oDataset = articles({{"A", "a1", 1}});
    listing.Print();
    EXPECT_EQ(log, (Lines{"TITLE ", "END"}));
}

// A progress window that closes itself once the position reaches 200 and calls the close handler.
class ClosingProgress : public ListingProgress
{
public:
    void setMaximum(long m) override { maximum = m; }
    void setPosition(long p) override { position = p; }
    void processEvents() override
    {
        // open makes the close and its handler happen once.
        if (position >= 200 && open) {
            open = false;
            if (onClose)
                onClose();
        }
    }
    bool isOpen() const override { return open; }
    void setOnClose(std::function<void()> handler) override { onClose = std::move(handler); }
    long maximum = 0, position = 0;
    bool open = true;
    std::function<void()> onClose;
};

class FinalizeCountingDataset : public ArrayDataset
{
public:
    using ArrayDataset::ArrayDataset;
    // Counts Finalize calls instead of releasing anything.
    void Finalize() override { ++finalized; }
    int finalized = 0;
};

TEST_F(ListingRunTest, ClosingTheProgressWindowStopsReadingButWritesWhatWasReached)
{
    ClosingProgress progress;
    // The runner calls the action at once, on this thread, with the closing window.
    setListingProgressRunner([&](const std::function<void(ListingProgress &)> &action) { action(progress); });
    Rows rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back({"A", "x", 1});
    auto dataset = std::make_shared<FinalizeCountingDataset>(
        std::vector<ListingField>{{"Familia", "", "", 'C'}, {"Codigo", "", "", 'C'}, {"Importe", "", "", 'N'}}, rows);
    listing.oDataset = dataset;
    listing.aColumnas = {column(":Importe", "N", true)};
    listing.Print();
    // The maximum is the record count, set before reading.
    EXPECT_EQ(progress.maximum, 1000);
    // The dataset is finalized once and left closed although reading stopped early.
    EXPECT_EQ(dataset->finalized, 1);
    EXPECT_FALSE(dataset->IsOpen());
    const Lines lines = body();
    // 199 rows plus the total of those 199 rows make 200 lines.
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back(), "TOTAL Totales: 199");
}

TEST_F(ListingRunTest, TheDestinationAndPrinterChosenAreKeptForTheNextPrint)
{
    std::vector<std::string> asked;
    // The factory logs what it was asked; an unset excel choice shows as "preguntar", and it then
    // settles that choice to false and fills an empty printer with "Elegida", as a dialog would.
    setListingWriterFactory([&](const std::string &, std::optional<bool> &excel, std::string &printer, bool dialog) {
        asked.push_back((excel ? (*excel ? "hoja" : "impresora") : "preguntar") + std::string("|") + printer + "|" +
                        (dialog ? "dialogo" : ""));
        if (!excel)
            excel = false;
        if (printer.empty())
            printer = "Elegida";
        return std::make_unique<RecordingWriter>(log);
    });
    // The default printer is offered to the first print.
    listingDefaultPrinter() = Value("Laser");
    listing.aColumnas = {column(":Codigo")};
    listing.oDataset = articles({{"A", "a1", 1}});
    listing.Print();
    // Explicit choices: spreadsheet destination, printer "Otra" and no dialog.
    listing.Print(true, "Otra", false);
    // With the default cleared, a new listing asks again with no printer, so nothing carries over
    // between listings.
    listingDefaultPrinter() = Value();
    QZListado other("ARTICULOS");
    other.aColumnas = listing.aColumnas;
    other.oDataset = listing.oDataset;
    other.Print();
    EXPECT_EQ(asked, (Lines{"preguntar|Laser|dialogo", "hoja|Otra|", "preguntar||dialogo"}));
    // The listing keeps the last choices in lExcel and cPrinter.
    EXPECT_EQ(listing.lExcel, true);
    EXPECT_EQ(listing.cPrinter, "Otra");
    EXPECT_EQ(other.cPrinter, "Elegida");
}

class EndCountingDataset : public ArrayDataset
{
public:
    using ArrayDataset::ArrayDataset;
    // Counts End calls on the dataset.
    void End() override { ++ended; }
    int ended = 0;
};

TEST_F(ListingRunTest, RunPrintsOnlyWhatTheUserChoseAndEndsTheDatasetAlways)
{
    auto dataset = std::make_shared<EndCountingDataset>(
        std::vector<ListingField>{{"Codigo", "", "", 'C'}}, Rows{{"a1"}});
    listing.oDataset = dataset;
    bool accept = false;
    // selectDialog is a static hook: when accepted it loads a definition and replaces its columns
    // with one.
    QZListado::selectDialog = [&](QZListado &l) {
        if (accept) {
            l.Load("VENTASRESUMIDO_0001");
            l.aColumnas = {column(":Codigo")};
        }
        return accept;
    };
    // Declined: nothing is written, not even a title, yet the dataset's End is called.
    listing.Run();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dataset->ended, 1);
    accept = true;
    // Accepted: the single row is printed and End is called a second time.
    listing.Run();
    EXPECT_EQ(body(), (Lines{"ROW a1"}));
    EXPECT_EQ(dataset->ended, 2);
    // The static hook is cleared so no other test sees it.
    QZListado::selectDialog = nullptr;
}

TEST_F(ListingRunTest, NothingToListPrintsNothing)
{
    listing.oDataset = articles({{"A", "a1", 1}});
    // Without columns, and then without a dataset, Print returns before asking for a writer, so
    // the log stays empty.
    listing.Print();
    listing.aColumnas = {column(":Codigo")};
    listing.oDataset.reset();
    listing.Print();
    EXPECT_TRUE(log.empty());
}

}  // namespace
