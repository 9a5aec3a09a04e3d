/*
 * Tests opening the price-list database and the check a price-list file must pass at install. Each
 * test builds a PriceListFixture, which points priceListEnvironment's path, password, last-login
 * and unreadable-report hooks at its own temporary file and fields, so a test changes what
 * OPENTARIFAS sees just by assigning those fields between calls. OPENTARIFAS() returns the open
 * list, also kept in OTARIFAS, or an empty result, and OPENTARIFAS(true) closes it. The fixture
 * calls the closing form when built and when destroyed, so no list stays open from one case to the
 * next. checkPriceListFile is tested apart and returns an empty text for a usable file.
 */
#include "common/AnsiLiteral.h"
#include "scanner/Tarifas.h"

#include "common/Dates.h"
#include "maintenance/PriceListFileCheck.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// The password every list written by the fixture is encrypted with; the fixture's password field
// starts equal to it, and tests change that field to make the open fail.
const char *const listPassword = "0123456789abcdef";

// A price-list file in a temporary folder and the environment pointing at it.
struct PriceListFixture
{
    TempDir dir;
    // Declared after dir, so the temporary folder already exists when the path is built from it;
    // swapping the two members would break this.
    std::string path = dir.file("Tarifas.db");
    // Empty by default, which the first test shows counts as no login yet and refuses the list.
    Date lastLogin{};
    std::string password = listPassword;
    // Every text passed to the unreadable hook, in order, so a test can count how often a bad list
    // was reported.
    std::vector<std::string> said;

    PriceListFixture()
    {
        // Closes any list left open before the hooks change, so the first OPENTARIFAS() of this
        // fixture really opens this fixture's file.
        OPENTARIFAS(true);
        // The hooks capture this, so later assignments to path, password or lastLogin are seen at
        // the next open; the fixture must outlive every open made through them.
        priceListEnvironment().path = [this] { return path; };
        priceListEnvironment().password = [this] { return password; };
        priceListEnvironment().lastLogin = [this] { return lastLogin; };
        priceListEnvironment().unreadable = [this](const std::string &text) { said.push_back(text); };
    }
    ~PriceListFixture()
    {
        OPENTARIFAS(true);
        // Resets every hook, so none is left calling into a destroyed fixture.
        priceListEnvironment() = {};
    }

    void write(int articles, Date listDate) const
    {
        // Always written with listPassword, whatever the password field holds, so changing that
        // field only changes how the file is read.
        TSQLiteDataSource db(path, listPassword);
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT, PVP NUMERIC)");
        db.Execute("CREATE TABLE Version(Fecha DATE)");
        db.BeginTrans();
        for (int i = 0; i < articles; ++i)
            db.Execute("INSERT INTO Articulos VALUES(?, ?, ?, ?)",
                       {"REF" + std::to_string(i), "84100000" + std::to_string(i), "Artículo"_ansi, 9.95});
        db.CommitTrans();
        // An empty listDate leaves the Version table without rows.
        if (!listDate.isEmpty())
            db.Execute("INSERT INTO Version VALUES(?)", {dateToSql(listDate)});
        db.Disconnect();
    }
};

int statementsRun = 0;
// A callback of the shape sqlite3_trace_v2 takes; it counts every traced statement and returns 0.
int countStatement(unsigned, void *, void *, void *)
{
    ++statementsRun;
    return 0;
}

}  // namespace

// A list is accepted when the last login falls on or after the list's date, and refused with no
// login at all. Each case gets a fresh fixture and file.
TEST(PriceList, TheListDateAgainstTheLastLogin)
{
    const Date day = makeDate(2026, 12, 10);
    const struct
    {
        const char *what;
        Date lastLogin;
        bool accepted;
    } cases[] = {
        {"no login yet", Date{}, false},
        {"login the same day", day, true},
        {"login a day before", Date{day.day - 1}, false},
        {"login a day after", Date{day.day + 1}, true},
    };
    for (const auto &c : cases) {
        PriceListFixture fixture;
        fixture.write(3, day);
        fixture.lastLogin = c.lastLogin;
        auto db = OPENTARIFAS();
        EXPECT_EQ(bool(db), c.accepted) << c.what;
        // OTARIFAS holds the same result: the open object when accepted, empty when refused.
        EXPECT_EQ(db, OTARIFAS) << c.what;
        if (db) {
            EXPECT_TRUE(db->Connected());
        }
    }
}

TEST(PriceList, RefusedWithoutArticlesMissingOrUnreadable)
{
    {
        // Four separate fixtures, each closed at its own brace, so every refusal starts with no
        // list open.
        PriceListFixture fixture;
        fixture.lastLogin = today();
        fixture.write(0, makeDate(2026, 1, 1));
        EXPECT_FALSE(OPENTARIFAS()) << "no articles";
    }
    {
        PriceListFixture fixture;
        fixture.lastLogin = today();
        fixture.write(2, makeDate(2026, 1, 1));
        fixture.password = "another password";
        // The file was written with listPassword, so any other password must fail and leave
        // OTARIFAS empty.
        EXPECT_FALSE(OPENTARIFAS()) << "wrong password";
        EXPECT_FALSE(OTARIFAS);
    }
    {
        PriceListFixture fixture;
        fixture.lastLogin = today();
        EXPECT_FALSE(OPENTARIFAS()) << "missing file";
        // A refused open must not leave a new file at the path.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(fixture.path))) << "a missing file is never created";
    }
    {
        PriceListFixture fixture;
        fixture.lastLogin = today();
        QFile garbage(QString::fromStdString(fixture.path));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header, so the file is not a database at all.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        EXPECT_FALSE(OPENTARIFAS()) << "not a database";
    }
}

// Once a list is open, a second OPENTARIFAS() hands back the same object without running a single
// statement, so a changed last login is not checked again.
TEST(PriceList, AnOpenListIsReturnedWithoutAQueryAndClosedByTheFlag)
{
    PriceListFixture fixture;
    fixture.lastLogin = today();
    fixture.write(1, makeDate(2025, 6, 1));
    auto first = OPENTARIFAS();
    ASSERT_TRUE(first);
    statementsRun = 0;
    // Traces statements on the open list's own connection; any query made by the second open would
    // raise statementsRun.
    sqlite3_trace_v2(first->Handle(), SQLITE_TRACE_STMT, countStatement, nullptr);
    fixture.lastLogin = Date{};  // would refuse the list if it were checked again
    EXPECT_EQ(OPENTARIFAS(), first);
    EXPECT_EQ(statementsRun, 0);
    // The closing flag returns an empty result, empties OTARIFAS and disconnects the handle that
    // first still holds.
    EXPECT_FALSE(OPENTARIFAS(true));
    EXPECT_FALSE(OTARIFAS);
    EXPECT_FALSE(first->Connected());
}

namespace {

// Writes bytes into the file at offset at; a negative at first cuts the file to zero length, so
// the bytes become the whole file. Opening read-write creates the file when it is missing.
void overwrite(const std::string &path, qint64 at, const QByteArray &bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (at < 0)
        file.resize(0);
    file.seek(std::max<qint64>(at, 0));
    file.write(bytes);
}

}  // namespace

// A failed open of an unreadable list is reported only once while the failures continue; after a
// good open the next failure is reported again. A list with no articles is refused without any
// report.
TEST(PriceList, UnreadableListIsSaidOnceAndAnEmptyOneIsNot)
{
    PriceListFixture fixture;
    fixture.lastLogin = today();
    fixture.write(2, makeDate(2026, 1, 1));
    fixture.password = "another password";
    EXPECT_FALSE(OPENTARIFAS());
    // Second failure in a row: no new report.
    EXPECT_FALSE(OPENTARIFAS());
    ASSERT_EQ(fixture.said.size(), 1u) << "once, not at every document";
    EXPECT_NE(fixture.said[0].find("no se puede leer"), std::string::npos);

    // A readable list opens and the next unreadable one is said again.
    fixture.password = listPassword;
    EXPECT_TRUE(OPENTARIFAS());
    // Closes the list, so the next open reads the overwritten file instead of returning the open
    // one.
    OPENTARIFAS(true);
    overwrite(fixture.path, -1, QByteArray(4096, 'x'));
    EXPECT_FALSE(OPENTARIFAS());
    EXPECT_EQ(fixture.said.size(), 2u);

    // A second fixture while the first still lives; its constructor rebinds the hooks to its own
    // fields, so the first fixture's said no longer grows.
    PriceListFixture empty;
    empty.lastLogin = today();
    empty.write(0, makeDate(2026, 1, 1));
    EXPECT_FALSE(OPENTARIFAS());
    EXPECT_TRUE(empty.said.empty()) << "a list without articles is passed over in silence";
}

// checkPriceListFile returns an empty text for a usable file and otherwise a message containing
// "tarifas". Each case prepares a fresh fixture.
TEST(PriceList, InstallCheckNeedsPasswordIntegrityAndTheFourColumns)
{
    const struct
    {
        const char *what;
        std::function<void(PriceListFixture &)> prepare;
        bool usable;
    } cases[] = {
        {"a good list", [](PriceListFixture &f) { f.write(300, makeDate(2026, 1, 1)); }, true},
        {"garbage", [](PriceListFixture &f) { overwrite(f.path, -1, QByteArray(8192, 'x')); }, false},
        {"another password",
         [](PriceListFixture &f) {
             f.write(3, makeDate(2026, 1, 1));
             f.password = "another password";
         },
         false},
        {"no PVP column",
         [](PriceListFixture &f) {
             TSQLiteDataSource db(f.path, listPassword);
             ASSERT_TRUE(db.Connect());
             // Only three of the four columns and no rows, so the check must look for PVP too.
             db.Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT)");
         },
         false},
        {"no password",
         [](PriceListFixture &f) {
             f.write(3, makeDate(2026, 1, 1));
             f.password = "";
         },
         false},
        {"a damaged page",
         [](PriceListFixture &f) {
             // 300 articles give a file several pages long; 64 bytes are then written over it at
             // half its size.
             f.write(300, makeDate(2026, 1, 1));
             // A page in the middle of the articles.
             overwrite(f.path, QFileInfo(QString::fromStdString(f.path)).size() / 2, QByteArray(64, '\x5A'));
         },
         false},
    };
    for (const auto &c : cases) {
        PriceListFixture fixture;
        c.prepare(fixture);
        const std::string failure = checkPriceListFile(fixture.path, fixture.password);
        // Compares only whether the text is empty; the text itself is printed to explain a
        // mismatch.
        EXPECT_EQ(failure.empty(), c.usable) << c.what << ": " << failure;
        if (!c.usable) {
            EXPECT_NE(failure.find("tarifas"), std::string::npos) << c.what;
        }
    }
}
