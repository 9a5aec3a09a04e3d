// Numbering a row among its neighbours, and the text of a document's line changes.
#include "grid/LineNumbering.h"
#include "grid/LineSummary.h"

#include <gtest/gtest.h>

namespace {

// Builds one row per number as [number, stored number, "A"]; only a positive number also fills the
// stored column, so {8, 0} gives [8, 8, "A"] and [0, nil, "A"].
List rowsNumbered(const std::vector<double> &numbers)
{
    List rows;
    for (double number : numbers)
        rows.emplace_back(List{Value(number), number > 0 ? Value(number) : Value(), Value("A")});
    return rows;
}

// Reads each row's line number back in row order, so a whole case compares as one vector.
std::vector<double> numbersOf(const List &rows)
{
    std::vector<double> numbers;
    for (const Value &row : rows)
        numbers.push_back(lineNumber(row));
    return numbers;
}

TEST(LineNumbering, ARowGetsANumberBetweenItsNeighbours)
{
    struct Case
    {
        const char *name;
        std::vector<double> before;  // 0 marks the row being numbered
        size_t row;
        std::vector<double> after;
        std::vector<size_t> written;  // rows passed on, in order
    };
    // Row positions are 1-based: in {8, 16, 0} row 3 is the 0. Negative results mark rows numbered
    // but not stored, and a positive stored row keeps its sign. Where no whole number fits, as
    // between 8 and 9, the following rows are pushed on (9 becomes 13, or 17 when it is last).
    // "written" then lists the pushed rows before the row itself.
    const Case cases[] = {
        {"the first and only row", {0}, 1, {-8}, {1}},
        {"appended after the last", {8, 16, 0}, 3, {8, 16, -24}, {3}},
        {"between 8 and 16", {8, 0, 16}, 2, {8, -12, 16}, {2}},
        {"between 8 and 9, a 16 after", {8, 0, 9, 16}, 2, {8, -9, 13, 16}, {3, 2}},
        {"between 8 and 9, 9 the last", {8, 0, 9}, 2, {8, -9, 17}, {3, 2}},
        {"before the first", {0, 8, 16}, 1, {-4, 8, 16}, {1}},
        {"before a first line 1", {0, 1, 2}, 1, {-1, 2, 10}, {3, 2, 1}},
        {"a stored row renumbered stays positive", {8, 12, 13}, 2, {8, 11, 13}, {2}},
        {"a chain of full places", {8, 0, 9, 10, 11}, 2, {8, -9, 10, 11, 19}, {5, 4, 3, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        List rows = rowsNumbered(c.before);
        std::vector<size_t> written;
        // The callback is called once for each row whose number Renumerar changed, in the order it
        // changes them.
        Renumerar(rows, c.row, [&](size_t row) { written.push_back(row); });
        EXPECT_EQ(numbersOf(rows), c.after);
        EXPECT_EQ(written, c.written);
        // No two rows ever share a number, and the order holds.
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LT(std::abs(lineNumber(rows[i - 1])), std::abs(lineNumber(rows[i])));
    }
}

// Of the three rows, only B is kept, with a negative number and no stored number; C is negative
// but stored as 16, so it is not kept.
TEST(LineNumbering, UnsavedRowsAreKeptWithoutTheirNumbers)
{
    const List rows{Value(List{Value(8), Value(8), Value("A")}), Value(List{Value(-16), Value(), Value("B")}),
                    Value(List{Value(-24), Value(16), Value("C")})};
    // _SAVELINES returns copies: the kept row comes back with number 0, while rows[1] still reads
    // -16.
    const List kept = _SAVELINES(rows);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].at(2), Value("B"));
    EXPECT_EQ(lineNumber(kept[0]), 0);
    EXPECT_EQ(lineNumber(rows[1]), -16);  // the grid's rows are left as they are
}

// Columns name 1-based cells. Each line is the mark and the cell texts joined by "|", after a
// header line with the titles. "+" marks added rows, both unstored ART3 and ART5, whose stored 40
// is not in the original. "<" and ">" give the old and new values of ART1. "-" marks the deleted
// stored number 16. Unchanged ART4 does not appear.
TEST(LineSummary, AddedChangedAndDeletedLinesInTheirFormatAndTheCut)
{
    auto row = [](double number, const Value &stored, const char *article, double quantity) {
        return Value(List{Value(number), stored, Value(article), Value(quantity)});
    };
    const List original{row(8, 8, "ART1", 2), row(16, 16, "ART2", 1), row(24, 24, "ART4", 7)};
    const List rows{row(-8, 8, "ART1", 3), row(-24, 24, "ART4", 7), row(-32, {}, "ART3", 1),
                    row(-40, 40, "ART5", 1)};
    const std::vector<SummaryColumn> columns{{3, "Artículo"}, {4, "Cantidad"}};
    EXPECT_EQ(lineSummary(rows, original, {16}, columns, "Lineas"),
              "Lineas (Artículo|Cantidad):\r\n+|ART3|1\r\n+|ART5|1\r\n<|ART1|2\r\n>|ART1|3\r\n-|ART2|1");
    // With no difference, and with no columns, the summary is the empty string rather than a bare
    // header.
    EXPECT_EQ(lineSummary(original, original, {}, columns, "Lineas"), "");
    EXPECT_EQ(lineSummary(rows, original, {16}, {}, "Lineas"), "");

    // Just under the limit the text is whole; above it, cut to exactly the limit.
    const std::string article(1000, 'X');
    List many;
    // Each added line is "+|", 1000 X and "|1", so 1004 characters plus CR LF. At 1100 lines the
    // text is cut to exactly the limit and ends in "\r\n...", while 1040 lines stay whole.
    for (int i = 0; i < 1100; ++i)
        many.push_back(Value(List{Value(-8.0 * (i + 1)), Value(), Value(article), Value(1)}));
    const std::string cut = lineSummary(many, {}, {}, columns, "Lineas");
    ASSERT_EQ(cut.size(), LineSummaryWords::limit);
    EXPECT_EQ(cut.substr(cut.size() - 5), "\r\n...");
    many.resize(1040);
    const std::string whole = lineSummary(many, {}, {}, columns, "Lineas");
    EXPECT_LT(whole.size(), LineSummaryWords::limit);
    EXPECT_EQ(whole.substr(whole.size() - 2), "|1");
}

}  // namespace
