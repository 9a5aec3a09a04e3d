/*
 * Checks the scripting Value type: which type letter each kind reports and which values count as
 * empty, its general text form, and that copies of a list share one list. It also checks how gtest
 * prints a Value in failure messages, and how protected blocks send a thrown ErrorObject to a
 * local handler or to the installed one. The error test restores the handler it replaced, so it
 * leaves nothing behind for later tests.
 */
#include "common/ErrorObject.h"
#include "common/Value.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"

#include <gtest/gtest.h>

TEST(Value, TypeLettersAndEmptiness)
{
    // Each case pairs a value with its expected type letter and emptiness. Blank text, zero, an
    // empty date, false and empty containers count as empty; an object and a callback do not.
    struct Case { Value value; char letter; bool empty; };
    const Case cases[] = {
        {Value(), 'U', true},
        {Value("  "), 'C', true},
        {Value("x"), 'C', false},
        {Value(0), 'N', true},
        {Value(1.5), 'N', false},
        {Value(Date{}), 'D', true},
        {Value(Date{3}), 'D', false},
        {Value(Timestamp{5}), 'T', false},
        {Value(false), 'L', true},
        {Value(true), 'L', false},
        {Value(List{}), 'A', true},
        {Value(List{1}), 'A', false},
        {Value(Hash{}), 'H', true},
        {Value(std::make_shared<Object>()), 'O', false},
        {Value(Callback([](const std::vector<Value> &) { return Value(); })), 'B', false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.typeLetter(), c.letter);
        // The letter is streamed so that a failing case says which kind broke.
        EXPECT_EQ(c.value.isEmpty(), c.empty) << c.letter;
    }
}

TEST(Value, GeneralConversionToText)
{
    EXPECT_EQ(Value().toString(), "NIL");
    EXPECT_EQ(Value(true).toString(), ".T.");
    EXPECT_EQ(Value(false).toString(), ".F.");
    EXPECT_EQ(Value(1.5).toString(), "1.5");
    EXPECT_EQ(Value(100).toString(), "100");
    EXPECT_EQ(Value(-0.25).toString(), "-0.25");
    // In binary floating point 0.1 + 0.2 is not exactly 0.3, so the text form must round away the
    // trailing digits.
    EXPECT_EQ(Value(0.1 + 0.2).toString(), "0.3");
}

TEST(Value, ListsAreSharedByReference)
{
    Value a(List{1, 2});
    // Copying the Value copies the handle, not the list, so the element pushed through b is seen
    // through a.
    Value b = a;
    b.list()->push_back(3);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.at(2).number(), 3);
    // An index past the end gives NIL rather than throwing.
    EXPECT_TRUE(a.at(9).isNil());
}

// A failed comparison names the type and shows the contents.
TEST(Value, PrintedForTestFailures)
{
    // The printed form is the type letter, a colon and the content. Quotes and backslashes in text
    // are escaped, and bytes outside printable ASCII appear as \xNN. Lists nest in braces and hash
    // entries print as key => value.
    const struct { Value value; const char *printed; } cases[] = {
        {Value(), "U:NIL"},
        {Value("año \"x\""_ansi), "C:\"a\\xF1o \\\"x\\\"\""},
        {Value("\r\n"), "C:\"\\x0D\\x0A\""},
        {Value(12.5), "N:12.5"},
        {Value(makeDate(2024, 3, 15)), "D:2024-03-15"},
        {Value(Date{}), "D:empty date"},
        {Value(true), "L:.T."},
        {Value(List{Value(1), Value("x"), Value(List{})}), "A:{N:1, C:\"x\", A:{}}"},
        {Value(Hash{{"k", Value(2)}}), "H:{\"k\" => N:2}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(::testing::PrintToString(c.value), c.printed);
    // A Row prints through gtest's container printer, with spaces inside the braces, while each
    // element uses the Value printer.
    EXPECT_EQ(::testing::PrintToString(Row{Value(1), Value("a")}), "{ N:1, C:\"a\" }");
}

TEST(ErrorObject, ProtectedBlockPassesUnhandledErrorsToTheHandler)
{
    std::string seen;
    // setErrorHandler returns the handler it replaces; it is kept to be put back at the end.
    auto previous = setErrorHandler([&](const ErrorObject &e) { seen = e.description; });
    // With no local handler, the error goes to the installed handler and protectedBlock returns
    // false.
    EXPECT_FALSE(protectedBlock([] { throw ErrorObject("SQLITE", 5, "database is locked"); }));
    EXPECT_EQ(seen, "database is locked");
    seen.clear();
    int subcode = 0;
    // A local handler takes the error instead, so the installed one is not called and seen stays
    // empty.
    EXPECT_FALSE(protectedBlock([] { throw ErrorObject("SQLITE", 26, "not a database"); },
                                [&](const ErrorObject &e) { subcode = e.subcode; }));
    EXPECT_EQ(subcode, 26);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(protectedBlock([] {}));
    // silentBlock also catches an exception that is not an ErrorObject, returns false and reports
    // it to no handler.
    EXPECT_FALSE(silentBlock([] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(seen.empty());
    setErrorHandler(previous);
}
