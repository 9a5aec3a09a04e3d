/*
 * Tests a process-wide registry of named callbacks. registerFunction and unregisterFunction add
 * and drop entries, FUNCEXISTS looks names up, and FUNCEXECUTE and FUNCEXECUTETX call them; a
 * missing name is reported through Qt's message handler. The registry is shared by every test, so
 * Registered unregisters each name it added when its test ends. Tests that capture debug output
 * install captureDebug and put the previous handler back before asserting.
 */
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"

#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Shared by every test that captures output, so a test clears it before installing captureDebug.
QStringList debugLines;
void captureDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugLines << message;
}

// Registers names for one test and removes them afterwards.
struct Registered
{
    std::vector<std::string> names;
    void add(const std::string &name, Callback function)
    {
        registerFunction(name, std::move(function));
        names.push_back(name);
    }
    ~Registered()
    {
        for (const auto &name : names)
            unregisterFunction(name);
    }
};

// Builds a callback that ignores its arguments and always returns the captured value.
Callback returning(Value result)
{
    return [result](const Arguments &) { return result; };
}
}

TEST(CallByName, NamesAreCaseInsensitiveAndEndAtFirstBlank)
{
    Registered r;
    r.add("TEntrada", returning(1));
    // Lookup ignores case and stops at the first blank or tab, so "tentrada and more" matches. A
    // leading blank, a shorter name or a longer name does not match.
    const struct { const char *name; bool found; } cases[] = {
        {"TENTRADA", true},      {"tentrada", true},   {"tentrada and more", true}, {"tentrada\tx", true},
        {" tentrada", false},    {"tentrad", false},   {"tentradax", false},         {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FUNCEXISTS(c.name), c.found) << c.name;
}

TEST(CallByName, OnlySixtyThreeCharactersOfANameCount)
{
    Registered r;
    const std::string long63(63, 'A');
    // The name is registered with 67 characters, but only the first 63 count, so the bare prefix
    // finds it, and so does the prefix followed by other text.
    r.add(long63 + "TAIL", returning(7));
    EXPECT_TRUE(FUNCEXISTS(long63));
    EXPECT_TRUE(FUNCEXISTS(long63 + "OTHER"));
    // symbolName cuts a name to 63 characters: 66 go in and 63 come out.
    EXPECT_EQ(symbolName(long63 + "xyz").size(), 63u);
}

TEST(CallByName, ExecutePassesArgumentsAndResultThrough)
{
    Registered r;
    r.add("Suma", [](const Arguments &a) { return Value(a.at(0).number() + a.at(1).number()); });
    EXPECT_EQ(FUNCEXECUTE("SUMA", {2, 3}).number(), 5.0);
}

TEST(CallByName, MissingFunctionWritesDebugLineAndGivesNone)
{
    debugLines.clear();
    auto previous = qInstallMessageHandler(captureDebug);
    Value a = FUNCEXECUTE("NoHayTal", {1});
    // A missing name given to FUNCEXECUTETX also writes one debug line, naming the function as it
    // was asked for.
    Value b = FUNCEXECUTETX("Tampoco");
    // The handler is restored before any ASSERT, so a failure cannot leave captureDebug installed
    // for later tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(a.isNil());
    EXPECT_TRUE(b.isNil());
    ASSERT_EQ(debugLines.size(), 2);
    EXPECT_EQ(fromQt(debugLines[0]), "No existe la función: NoHayTal"_ansi);
    EXPECT_EQ(fromQt(debugLines[1]), "No existe la función: Tampoco"_ansi);
}

TEST(CallByName, ExecuteTxPrefersTheOverride)
{
    Registered r;
    // FUNCEXECUTETX tries the name with a T prefix before the X one. Here only XParametros exists,
    // so "base" comes back; once TParametros is added, it wins.
    r.add("XParametros", returning("base"));
    EXPECT_EQ(FUNCEXECUTETX("Parametros").text(), "base");
    r.add("TParametros", returning("override"));
    EXPECT_EQ(FUNCEXECUTETX("parametros").text(), "override");
}

TEST(CallByName, ErrorInsideTheFunctionReachesTheCaller)
{
    Registered r;
    // FUNCEXECUTE does not catch the thrown ErrorObject; it propagates to the caller.
    r.add("Falla", [](const Arguments &) -> Value { throw ErrorObject("BASE", 1, "roto"); });
    EXPECT_THROW(FUNCEXECUTE("Falla"), ErrorObject);
}
