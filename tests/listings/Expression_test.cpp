// The expression language: values, operators, functions, literals, and what it refuses.
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "listings/ExpressionCache.h"
#include "listings/ExpressionError.h"
#include "listings/ExpressionEvaluator.h"
#include "listings/ExpressionLiteral.h"
#include "listings/ArrayDataset.h"
#include "listings/ListingExpression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace {

class ExpressionTest : public ::testing::Test
{
protected:
    // Date settings are applied before each test so CTOD and DTOC read and write the day-first
    // texts used in these cases.
    void SetUp() override { applyProgramDateSettings(); }
};

// Shorthand giving a date as a Value for the expected results.
Value date(int y, int m, int d)
{
    return makeDate(y, m, d);
}

// Division by zero gives 0 instead of an error; a single = treats 'abc ' and 'abc' as equal while
// == does not; IIF, .AND. and .OR. leave out the operand they do not need, so the 1/'x' in those
// cases, a type error if evaluated, never is.
TEST_F(ExpressionTest, ValuesOfTheLanguage)
{
    const struct
    {
        const char *text;
        Value expected;
    } cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"-2*3 - -1", -5},
        {"10/4", 2.5},
        {"5/0", 0},
        {"5/(2-2) + 1", 1},
        {"'ab'+\"cd\"", "abcd"},
        {"e\"a\\\"b\\\\c\\x0D\\x0A\"", "a\"b\\c\r\n"},
        {"1 = 1", true},
        {"'abc ' = 'abc'", true},
        {"'abc ' == 'abc'", false},
        {"'abc' != 'abd'", true},
        {"'abc' <> 'abc'", false},
        {"2 < 3 .AND. .NOT. 3 <= 2", true},
        {".F. .OR. 1 >= 1", true},
        {".t. .and. .f.", false},
        {"IIF(.T., 1, 1/'x')", 1},
        {"IIF(.F., 1/'x', 'b')", "b"},
        {".F. .AND. 1/'x'", false},
        {".T. .OR. 1/'x'", true},
        {"DTOC(CTOD('24/12/2026'))", "24/12/2026"},
        {"CTOD('24/12/2026') + 8", date(2027, 1, 1)},
        {"8 + CTOD('24/12/2026')", date(2027, 1, 1)},
        {"CTOD('01/01/2027') - 8", date(2026, 12, 24)},
        {"CTOD('01/01/2027') - CTOD('24/12/2026')", 8},
        {"CTOD('') + 3", Date{}},
        {"CTOD('31/02/2026')", Date{}},
        {"DTOC(t\"2026-12-24 10:30:00\")", "24/12/2026"},
        {"(t\"2026-12-24 18:00:00\" - t\"2026-12-24\") * 24", 18},
        {"t\"2026-12-24\" = CTOD('24/12/2026')", true},
        {"TOSTR(12.5)", "12.5"},
        {"TOSTR(.T.)", ".T."},
        {"TOSTR(CTOD('05/01/2026'))", "05/01/2026"},
        {"EMPTY('  ')", true},
        {"EMPTY(0)", true},
        {"EMPTY(CTOD(''))", true},
        {"EMPTY(.F.)", true},
        {"EMPTY('x')", false},
        {"MIN(3, 2)", 2},
        {"MAX('a', 'b')", "b"},
        {"MAX(CTOD('01/01/2026'), CTOD('02/01/2026'))", date(2026, 1, 2)},
        {"AT('la', 'hola la')", 3},
        {"AT('', 'x')", 0},
        {"AT('z', 'x')", 0},
        {"LEFT('hola', 2)", "ho"},
        {"LEFT('hola', 9)", "hola"},
        {"LEFT('hola', -1)", ""},
        {"alltrim('  x  ') + '|'", "x|"},
        {"  ", Value()},
    };
    // Dates move by whole days: 24/12/2026 + 8 is 1/1/2027, and the difference of two dates is a
    // day count, so two timestamps 18 hours apart give 0.75, times 24 is 18. An empty date stays
    // empty after adding, AT counts from 1 and gives 0 when not found, and a blank text gives an
    // empty Value.
    for (const auto &c : cases) {
        Value got;
        // ASSERT ends the test at the first text that throws, so the comparison below never sees a
        // value left from an earlier case.
        ASSERT_NO_THROW(got = evaluateExpression(c.text)) << c.text;
        EXPECT_EQ(got, c.expected) << c.text << " gave " << got.toString();
    }
}

TEST_F(ExpressionTest, WhatTheLanguageRefuses)
{
    // Refused: unknown functions and names, assignment, macros, arrays, broken syntax, operators
    // on mismatched types, wrong argument counts or types, field-like references with no dataset,
    // out-of-range timestamp parts and a control byte.
    const char *cases[] = {
        "FORMATIBAN('ES00')", "IMPUESTO()", "TIPOMEDIOPAGO(1)", "QOUT('x')", "FERASE('a')", "a", "x := 1",
        "&macro", "{1, 2}", "1 +", "(1", "1)", "1 2", "'abc", "\"abc", "1 + 'a'", "'a' * 2", "-'a'",
        ".NOT. 1", "1 .AND. .T.", "ALLTRIM(1)", "LEFT('a')", "LEFT('a', 1, 2)", "IIF(1, 2, 3)", "IIF(.T., 1)",
        "MIN(1, 'a')", "DTOC('x')", "CTOD(1)", ":Campo", "#3", "oObj:Metodo()", "1 # 2", ".AND.", "e\"\\q\"",
        "e\"abc", "t\"2026-13-01\"", "t\"26-12-01\"", "t\"2026-12-01 25:00:00\"", "1 = 'a'", "\x01",
    };
    for (const char *text : cases)
        EXPECT_THROW(evaluateExpression(text), ExpressionError) << text;
}

TEST_F(ExpressionTest, LiteralsReadBackAsTheSameValue)
{
    // Every byte from 1 to 255, with an embedded NUL and code-page characters beside it, checks
    // that expressionLiteral escapes each character it has to.
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    const Value values[] = {
        Value("He said \"it's\"\r\nnext line"),
        Value("back\\slash and € and ÿ"_ansi),
        Value(everyByte),
        Value(std::string("nul\0inside", 10)),
        Value(""),
        Value(-5),
        Value(0.1),
        Value(-1e-7),
        Value(1e20),
        Value(123456789.123),
        Value(date(2026, 12, 24)),
        Value(Date{}),
        Value(true),
        Value(false),
        Value(makeTimestamp(makeDate(2026, 12, 24), 10, 30, 15)),
    };
    for (const Value &v : values) {
        const std::string literal = expressionLiteral(v);
        EXPECT_EQ(evaluateExpression(literal), v) << literal;
        // A negative number after an operator still reads.
        if (v.isNumber()) {
            // For -5 this evaluates 1 minus -5, which must give 6.
            EXPECT_EQ(evaluateExpression("1-" + literal).number(), 1 - v.number()) << literal;
        }
    }
    EXPECT_EQ(expressionLiteral(Value()), "");
}

TEST_F(ExpressionTest, OneParsePerText)
{
    // compileExpression keeps one compiled form per exact text: the same text returns the same
    // result, while a true second argument or one extra space gives a different one.
    const auto first = compileExpression("1 + 2");
    EXPECT_EQ(compileExpression("1 + 2"), first);
    EXPECT_NE(compileExpression("1 + 2", true), first);
    EXPECT_NE(compileExpression("1 +  2"), first);
}

TEST_F(ExpressionTest, HostileTextsEndInAnErrorQuickly)
{
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Each case goes past a limit of the evaluator, whether nesting depth, chains of operators or
    // calls, text length, size of a number or range of a date, and must end in ExpressionError.
    const std::string cases[] = {
        repeat("(", 100000) + "1" + repeat(")", 100000),
        repeat("(", 5000) + "1" + repeat(")", 5000),
        repeat("-", 5000) + "1",
        repeat(".NOT. ", 2000) + ".T.",
        repeat("IIF(.T.,", 2000) + "1" + repeat(",0)", 2000),
        repeat("LEFT(", 3000) + "'a'" + repeat(",1)", 3000),
        repeat("1+", 4000) + "1",
        "'" + std::string(20000, 'a') + "'",
        std::string(1 << 20, ' ') + "1",
        std::string(400, '9'),
        "CTOD('01/01/2026') + 1" + std::string(300, '0'),
        "t\"2026-01-01\" - 1" + std::string(300, '0'),
        "CTOD('01/01/2026') + 99999999",
    };
    const auto start = std::chrono::steady_clock::now();
    // Only the first 40 characters go into a failure message, since one of the texts is a megabyte
    // long.
    for (const std::string &text : cases)
        EXPECT_THROW(evaluateExpression(text), ExpressionError) << text.substr(0, 40);
    // A hang guard: all of them take some tens of milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // Within the limits, long and deep texts still work.
    EXPECT_EQ(evaluateExpression(repeat("(", 40) + "1" + repeat(")", 40)), Value(1));
    EXPECT_EQ(evaluateExpression("'" + std::string(15000, 'a') + "'").text().size(), 15000u);
    EXPECT_EQ(evaluateExpression(repeat("1+", 50) + "1"), Value(51));
}

// Random texts made of the language's own pieces and of stray bytes: each one compiles and
// evaluates or raises ExpressionError; nothing else, and quickly.
TEST_F(ExpressionTest, FuzzedTextsNeverCrashOrHang)
{
    const std::vector<std::string> pieces = {
        "(", ")", ",", "+", "-", "*", "/", "=", "==", "!=", "<>", "<", ">", "<=", ">=", ".AND.", ".OR.",
        ".NOT.", ".T.", ".F.", "1", "0", "2.5", ".5", "'a'", "\"b\"", "e\"\\x41\\\"\"", "t\"2026-01-31\"",
        "IIF(", "DTOC(", "CTOD(", "TOSTR(", "EMPTY(", "MIN(", "MAX(", "AT(", "LEFT(", "ALLTRIM(",
        "FOO(", "'", "\"", "e\"", "t\"", ":", "#", "#2", ":Neto", " ", "\r\n", "€"_ansi, "ÿ"_ansi, "\\", "&",
    };
    // A fixed seed makes every run try the same texts.
    std::mt19937 random(20261214);
    auto randomText = [&] {
        std::string text;
        // Texts are 0 to 23 pieces long, and about one piece in ten is a random byte instead of a
        // piece of the language.
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i) {
            if (random() % 10 == 0)
                text += char(random() % 256);
            else
                text += pieces[random() % pieces.size()];
        }
        return text;
    };
    const auto start = std::chrono::steady_clock::now();
    int evaluated = 0;
    for (int round = 0; round < 20000; ++round) {
        try {
            evaluateExpression(randomText());
            // Only texts that evaluate are counted; ExpressionError is the one failure let
            // through, and anything else thrown fails the test.
            ++evaluated;
        } catch (const ExpressionError &) {
        }
    }
    // More than 100 successes shows the generator still makes valid texts and not only errors.
    EXPECT_GT(evaluated, 100);

    // The same through listing references, against a dataset and a row.
    ArrayDataset data({{"Neto", "", "", 'N'}}, Rows{{Value(-2.5)}});
    data.Open();
    const Row row = {Value(1), Value("x"), Value()};
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        try {
            const CompiledExpression compiled = compileListingExpression(randomText(), &data, 2);
            evaluateListingExpression(compiled, &data, &row);
            ++valid;
        } catch (const ExpressionError &) {
        }
    }
    EXPECT_GT(valid, 100);
    // A hang guard: the whole takes well under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
