// Reading gateway answers: the embedded value form, typed elements and rows.
#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "serverlink/WebDataSource.h"

#include <gtest/gtest.h>

namespace {

// An unconnected source whose errors are recorded, not raised.
struct Reader : XWebDataSource
{
    // With lAbortOnErrors off, XmlLoad reports a refused answer by returning false and adding one
    // entry to aErrors. dataRows still throws ErrorObject past its row limit.
    Reader() { lAbortOnErrors = false; }
    using XWebDataSource::dataRows;
};

}  // namespace

TEST(WebAnswer, DataRowsInTheEmbeddedForm)
{
    Reader reader;
    // Each A[...] group is one row of type-letter pieces: N pieces become numbers, and C pieces
    // are hexadecimal bytes, so C'4142' gives "AB" and C'' gives an empty string.
    const Rows rows = reader.dataRows("A[N'1',C'4142']A[N'2',C'']");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{Value(1.0), Value("AB")}));
    EXPECT_EQ(rows[1], (Row{Value(2.0), Value("")}));

    // Reading stops at the first blank piece; no Data text means no rows.
    EXPECT_EQ(reader.dataRows("A[N'7']  ]A[N'8']").size(), 1u);
    EXPECT_TRUE(reader.dataRows("").empty());
    // A hexadecimal text may carry the bytes of "," and "]".
    EXPECT_EQ(reader.dataRows("A[C'2C5D',N'3']")[0], (Row{Value(",]"), Value(3.0)}));
}

// A query that asks for at most n rows takes an answer of n rows; one more is refused before
// it is read.
TEST(WebAnswer, RowsBeyondTheLimitAskedAreRefused)
{
    Reader reader;
    const std::string threeRows = "A[N'1']A[N'2']A[N'3']";
    const struct
    {
        size_t limit;
        bool refused;
    } cases[] = {{3, false}, {4, false}, {2, true}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        if (c.refused)
            EXPECT_THROW(reader.dataRows(threeRows, c.limit), ErrorObject);
        else
            EXPECT_EQ(reader.dataRows(threeRows, c.limit).size(), 3u);
    }
    // An empty answer has zero rows, which fits even a limit of zero.
    EXPECT_TRUE(reader.dataRows("", 0).empty());
}

TEST(WebAnswer, CastByTypeLetter)
{
    Reader reader;
    struct Case
    {
        std::string text, type;
        Value expected;
    };
    const Date day = makeDate(2024, 3, 9);
    // With an empty type, the letter before the quote decides the cast. With a type given, the
    // whole text is read as that type, so "4142" stays text. Only L'1' is true; an empty N gives
    // 0, an empty or zero D gives Date{}, and X keeps the raw text.
    const std::vector<Case> cases = {
        {"N'12.5'", "", Value(12.5)},
        {"N''", "", Value(0.0)},
        {"L'1'", "", Value(true)},
        {"L'0'", "", Value(false)},
        {"L'2'", "", Value(false)},
        {"C'C3B1'", "", Value("\xC3\xB1")},  // bytes as they come: UTF-8 stays UTF-8
        {"4142", "C", Value("4142")},        // the attribute form is the text itself
        {"D'2024-03-09'", "", Value(day)},
        {"D'2024-03-09 00:00:00'", "", Value(day)},
        {"D'2024-03-09 13:45:10.250'", "", Value(makeTimestamp(day, 13, 45, 10, 250))},
        {"D'2024-03-09 00:00:01'", "", Value(makeTimestamp(day, 0, 0, 1))},
        {"D'0000-00-00'", "", Value(Date{})},
        {"D''", "", Value(Date{})},
        {"X'raw'", "", Value("raw")},
        {"7", "N", Value(7.0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reader.XmlCast(c.text, c.type), c.expected) << c.text << " / " << c.type;

    // With lTinyIntAsBoolean off, an L piece is read as a number, so L'1' gives 1.0 instead of
    // true.
    reader.lTinyIntAsBoolean = false;
    EXPECT_EQ(reader.XmlCast("L'1'"), Value(1.0));
}

TEST(WebAnswer, TagsListsAndFieldInfo)
{
    Reader reader;
    // XmlLoad accepts this answer because it carries a Query element; see
    // AnswerWithoutQueryIsRefused.
    ASSERT_TRUE(reader.XmlLoad("<?xml version=\"1.0\"?><R><Query>Q</Query>"
                               "<Affected_rows type=\"N\">3</Affected_rows><Insert_Id>9</Insert_Id>"
                               "<Tables type=\"A\">C'4D7631',C'4D7632'</Tables><Empty></Empty>"
                               "<Fields_Info><F name=\"Codigo\" type=\"253\"/><F name=\"Precio\" type=\"246\"/></Fields_Info>"
                               "</R>"));
    // type="N" casts the text to a number. Insert_Id has no type, so it stays the text "9".
    EXPECT_EQ(reader.XmlTag("Affected_rows"), Value(3.0));
    EXPECT_EQ(reader.XmlTag("Insert_Id"), Value("9"));  // without a type: text
    // type="A" splits a comma list of pieces and casts each one into a List.
    EXPECT_EQ(reader.XmlTag("Tables"), Value(List{Value("Mv1"), Value("Mv2")}));
    // An empty element and a missing one both give the default passed as the third argument.
    EXPECT_EQ(reader.XmlTag("Empty", nullptr, Value(5)), Value(5));
    EXPECT_EQ(reader.XmlTag("Missing", nullptr, Value("d")), Value("d"));
    // One hash per F element, holding its attributes as text, so type "246" stays a string.
    const List fields = reader.XmlFieldInfo();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ((*fields[1].hash())["name"], Value("Precio"));
    EXPECT_EQ((*fields[1].hash())["type"], Value("246"));
    EXPECT_TRUE(reader.XmlData().empty());

    // XmlEnd drops the loaded document, so even a tag that was present falls back to the default.
    reader.XmlEnd();
    EXPECT_EQ(reader.XmlTag("Affected_rows", nullptr, Value(-1)), Value(-1));
}

TEST(WebAnswer, AnswerWithoutQueryIsRefused)
{
    Reader reader;
    // The cases are a well-formed answer with no Query element, text that is not XML, and an empty
    // answer.
    for (const std::string answer : {"<R><Data>A[N'1']</Data></R>", "not xml at all", ""}) {
        // Clearing before each case leaves aErrors with only this answer's error.
        reader.ClearErrors();
        EXPECT_FALSE(reader.XmlLoad(answer)) << answer;
        EXPECT_FALSE(reader.oXMLDoc);
        ASSERT_EQ(reader.aErrors.size(), 1u);
        // The error's operation holds the raw answer text that was refused.
        EXPECT_NE(reader.aErrors[0].description.find("no entiende"), std::string::npos);
        EXPECT_EQ(reader.aErrors[0].operation, answer);
    }
}

TEST(WebAnswer, QuotingForTheServer)
{
    Reader reader;
    // StrSql doubles single quotes and backslashes; SqlLiteral does the same and adds the
    // surrounding quotes.
    EXPECT_EQ(reader.StrSql("O'Brien \\ co"), "O''Brien \\\\ co");
    EXPECT_EQ(reader.SqlLiteral(Value("a'b\\")), "'a''b\\\\'");
    // An empty Date is written as zeros. DTToSql adds only hours and minutes for it, while a real
    // timestamp keeps its seconds.
    EXPECT_EQ(reader.DToSql(Value(Date{})), "0000-00-00");
    EXPECT_EQ(reader.DTToSql(Value(Date{})), "0000-00-00 00:00");
    EXPECT_EQ(reader.DToSql(Value(makeDate(2025, 1, 31))), "2025-01-31");
    EXPECT_EQ(reader.DTToSql(Value(makeTimestamp(makeDate(2025, 1, 31), 8, 5, 3))), "2025-01-31 08:05:03");
}

TEST(WebAnswer, NoRequestWithoutConnection)
{
    Reader reader;
    reader.cDatabase = "murvex";
    std::string payload = "SELECT 1";
    // Connect was never called, so Request fails and only records the error in cLastError.
    EXPECT_FALSE(reader.Request("QueryArray", payload));
    EXPECT_EQ(reader.cLastError, "WEBDB:Connection not stablished");
    // With cDatabase cleared as well, Ready, File and QueryArray give false or empty results
    // without raising.
    reader.cDatabase.clear();
    EXPECT_FALSE(reader.Ready(false));
    EXPECT_FALSE(reader.File(""));
    EXPECT_TRUE(reader.QueryArray("SELECT 1").empty());
}
