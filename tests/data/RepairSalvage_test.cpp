// The repair keeps every row that can still be read: a shop's database is damaged one page at
// a time, every page in turn, and after the repair each row that an independent reader finds
// on the intact leaf pages (page_scan.py, which knows nothing of the program's reading) is
// still there, in its own table, with no line left without its document.
#include "data/Empresas.h"

#include "CompanyFixture.h"
#include "DeletedLinesShop.h"
#include "DataTestSupport.h"
#include "Spectator.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/DatabaseBuilder.h"
#include "data/EmpresaWords.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr int documents = 12, linesPerDocument = 30, articles = 300;
constexpr int lineColumns = 14, documentColumns = 6;

// Rows named as "table|key": a document "Documentos|7", a line "Lineas|7|12|P712", an
// article "Articulos|A15". Pending documents have the type "PE" and articles beginning with
// "P", sent ones "EN" and "S", so that a reader of the pages knows whose rows it finds.
using RowNames = std::set<std::string>;

std::string documentName(bool sent, double number)
{
    return std::string(sent ? "Enviados|" : "Documentos|") + numberToText(number);
}

std::string lineName(bool sent, double number, double line, const std::string &article)
{
    return std::string(sent ? "EnviadosLineas|" : "Lineas|") + numberToText(number) + "|" + numberToText(line) + "|" +
           article;
}

class RepairSalvage : public CompanyTest
{
protected:
    // The capture tests' shop: 12 pending documents of 30 lines, 12 sent ones, a catalogue.
    RowNames makeShop()
    {
        RowNames written;
        EXPECT_TRUE(company->Crear("", ""));
        EXPECT_TRUE(company->Cerrar());
        auto db = connect();
        db->BeginTrans();
        for (int number = 1; number <= 2 * documents; ++number) {
            const bool sent = number > documents;
            db->Execute(std::string("INSERT INTO ") + (sent ? "Enviados" : "Documentos") +
                            "(Numero,Tipo,Fecha,Hora) VALUES(?,?,'2026-12-01','10:00')",
                        {number, sent ? "EN" : "PE"});
            written.insert(documentName(sent, number));
            for (int line = 1; line <= linesPerDocument; ++line) {
                const std::string article = (sent ? "S" : "P") + std::to_string(number * 100 + line);
                db->Execute(std::string("INSERT INTO ") + (sent ? "EnviadosLineas" : "Lineas") +
                                "(Numero,NLinea,Articulo,CBarras,Cantidad,Precio) VALUES(?,?,?,?,?,2.5)",
                            {number, line, article, std::string(40, 'c'), line});
                written.insert(lineName(sent, number, line, article));
            }
        }
        for (int a = 1; a <= articles; ++a) {
            db->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES(?,?)",
                        {"A" + std::to_string(a), std::string(80, 'n')});
            written.insert("Articulos|A" + std::to_string(a));
        }
        db->CommitTrans();
        m_articleColumns = int(db->QueryArray("PRAGMA table_info(Articulos)").size());
        for (const Row &row : db->QueryArray("SELECT pageno,name,pagetype FROM dbstat ORDER BY pageno"))
            m_pageOwner[int(row.at(0).number())] = row.at(1).text() + " " + row.at(2).text();
        return written;
    }

    // What the independent reader finds on the leaf pages of the file (each record after its
    // row id).
    RowNames foundOnThePages(const std::string &file)
    {
        RowNames found;
        const auto each = [&](int columns, const std::function<void(const QJsonArray &)> &take) {
            std::istringstream output(runPageScan(companyPassword, file, columns, true));
            for (std::string json; std::getline(output, json);)
                take(QJsonDocument::fromJson(QByteArray::fromStdString(json)).array());
        };
        each(lineColumns, [&](const QJsonArray &values) {
            const std::string article = values.at(5).toString().toStdString();
            if (!article.empty() && (article[0] == 'P' || article[0] == 'S'))
                found.insert(lineName(article[0] == 'S', values.at(1).toDouble(), values.at(2).toDouble(), article));
        });
        each(documentColumns, [&](const QJsonArray &values) {
            // The number is the row id (the table's integer key).
            const QString type = values.at(2).toString();
            if (type == "PE" || type == "EN")
                found.insert(documentName(type == "EN", values.at(0).toDouble()));
        });
        each(m_articleColumns, [&](const QJsonArray &values) {
            const std::string code = values.at(1).toString().toStdString();
            if (code.size() > 1 && code[0] == 'A' && values.contains(QString(80, 'n')))
                found.insert("Articulos|" + code);
        });
        return found;
    }

    // The rows kept in their tables; the pending lines that the repair could not tell from
    // deleted ones, kept among them (the box says so), count as kept too.
    static RowNames kept(TDataSource &db)
    {
        RowNames rows = keptAsDeleted(db);
        for (const bool sent : {false, true}) {
            for (const Row &row :
                 db.QueryArray(std::string("SELECT Numero FROM ") + (sent ? "Enviados" : "Documentos")))
                rows.insert(documentName(sent, row.at(0).number()));
            for (const Row &row : db.QueryArray(std::string("SELECT Numero,NLinea,Articulo FROM ") +
                                                (sent ? "EnviadosLineas" : "Lineas")))
                rows.insert(lineName(sent, row.at(0).number(), row.at(1).number(), row.at(2).text()));
        }
        for (const Row &row : db.QueryArray("SELECT Codigo FROM Articulos"))
            rows.insert("Articulos|" + row.at(0).text());
        return rows;
    }

    static RowNames keptAsDeleted(TDataSource &db)
    {
        RowNames rows;
        for (const Row &row : db.QueryArray("SELECT Numero,NLinea,Articulo FROM LineasBorradas"))
            rows.insert(lineName(false, row.at(0).number(), row.at(1).number(), row.at(2).text()));
        return rows;
    }

    // Removes the company's database and what a repair left beside it.
    void removeDatabase()
    {
        for (const QString &name : QDir(QString::fromStdString(m_dir.path())).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith("Murvex.") && name != "Murvex.key" && !name.endsWith(".log"))
                QFile::remove(QString::fromStdString(path(name.toStdString())));
    }

    void restore(const std::string &bytes)
    {
        removeDatabase();
        std::ofstream(path("Murvex.db"), std::ios::binary) << bytes;
    }

    // Opens the shop's file with the pages zeroed, which repairs it: the one box it shows, empty
    // (and a failure) where it showed none.
    std::string repairedBox(const std::string &shop, const std::set<int> &pages)
    {
        restore(shop);
        DeletedLinesShop::zeroPages(path("Murvex.db"), pages);
        Spectator user;
        if (!company->Abrir()) {
            ADD_FAILURE() << "not opened";
            return {};
        }
        EXPECT_TRUE(user.errors.empty()) << user.errors.front();
        EXPECT_EQ(user.alerts.size(), 1u);
        return user.alerts.empty() ? std::string() : user.alerts[0];
    }

    void zeroPage(int page)
    {
        std::fstream file(path("Murvex.db"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(page - 1) * 4096);
        file.write(std::string(4096, '\0').data(), 4096);
    }

    int m_articleColumns = 0;
    std::map<int, std::string> m_pageOwner;
};

// Every page in turn takes a repair and a reading of the pages: the pages are shared out among
// a few runs of the test, which CTest runs side by side, each short enough for its hang guard.
constexpr int pageShares = 6;

class RepairSalvageOfEachPage : public RepairSalvage, public ::testing::WithParamInterface<int>
{
};

}  // namespace

TEST_P(RepairSalvageOfEachPage, EveryRowOnAnIntactLeafIsKeptWhicheverPageIsZeroed)
{
    const RowNames written = makeShop();
    const std::string shop = fileBytes(path("Murvex.db"));
    ASSERT_EQ(foundOnThePages(path("Murvex.db")), written);
    const int pages = int(shop.size() / 4096);
    ASSERT_GT(pages, 40);
    for (int page = 1; page <= pages; ++page) {
        if (page % pageShares != GetParam())
            continue;
        SCOPED_TRACE("page " + std::to_string(page) + " zeroed (" + m_pageOwner[page] + ")");
        restore(shop);
        zeroPage(page);
        const RowNames found = foundOnThePages(path("Murvex.db"));

        Spectator user;
        ASSERT_TRUE(company->Abrir());
        EXPECT_TRUE(user.errors.empty()) << user.errors.front();
        EXPECT_LE(user.questions.size(), 1u);
        const RowNames rows = kept(*ODB);
        for (const std::string &row : found)
            EXPECT_TRUE(rows.count(row)) << "lost: " << row;
        for (const std::string &row : rows)
            EXPECT_TRUE(written.count(row)) << "never written: " << row;
        // No line without its document, and the box says what was kept and what was rebuilt.
        EXPECT_EQ(
            ODB->QueryValue("SELECT Count(*) FROM Lineas WHERE Numero NOT IN (SELECT Numero FROM Documentos)").number(),
            0);
        EXPECT_EQ(ODB->QueryValue("SELECT Count(*) FROM EnviadosLineas WHERE Numero NOT IN "
                                  "(SELECT Numero FROM Enviados)")
                      .number(),
                  0);
        if (!user.questions.empty()) {
            ASSERT_EQ(user.alerts.size(), 1u);
            const auto count = [&](const char *table) {
                return numberToText(ODB->QueryValue(std::string("SELECT Count(*) FROM ") + table).number());
            };
            EXPECT_NE(user.alerts[0].find("Se han salvado " + count("Documentos") + " documentos pendientes con " +
                                          count("Lineas") + " líneas y "_ansi + count("Enviados") +
                                          " documentos enviados con " + count("EnviadosLineas") + " líneas."_ansi),
                      std::string::npos)
                << user.alerts[0];
            const bool headerRebuilt = std::any_of(rows.begin(), rows.end(), [&](const std::string &row) {
                return (row.rfind("Documentos|", 0) == 0 || row.rfind("Enviados|", 0) == 0) && !found.count(row);
            });
            EXPECT_EQ(user.alerts[0].find("solo quedaban las líneas"_ansi) != std::string::npos, headerRebuilt)
                << user.alerts[0];
            // This shop deleted no line: what is kept among the deleted lines is said.
            const RowNames asDeleted = keptAsDeleted(*ODB);
            EXPECT_EQ(user.alerts[0].find(" líneas de documentos pendientes no se han podido distinguir"_ansi) !=
                          std::string::npos,
                      !asDeleted.empty())
                << user.alerts[0];
        }
        ASSERT_TRUE(company->Cerrar());
    }
}

INSTANTIATE_TEST_SUITE_P(PagesInShares, RepairSalvageOfEachPage, ::testing::Range(0, pageShares));

// The copy of the damaged file that the box names is still there, byte for byte, after the
// next upgrade's build has replaced the backup.
TEST_F(RepairSalvage, TheCopyTheBoxNamesOutlivesTheNextUpgrade)
{
    makeShop();
    int root = 0;
    {
        auto db = connect();
        root = int(db->QueryValue("SELECT rootpage FROM sqlite_master WHERE name='Lineas'").number());
    }
    zeroPage(root);
    const std::string damaged = fileBytes(path("Murvex.db"));
    std::string box;
    {
        Spectator user;
        ASSERT_TRUE(company->Abrir());
        ASSERT_EQ(user.alerts.size(), 1u);
        box = user.alerts[0];
        ASSERT_TRUE(company->Cerrar());
    }
    const size_t at = box.find("Murvex.original");
    ASSERT_NE(at, std::string::npos) << box;
    const std::string named = path(box.substr(at, box.find_first_of(", ", at) - at));
    EXPECT_TRUE(fileBytes(named) == damaged) << named;
    {
        auto db = connect();
        db->Execute("UPDATE VersionDB SET VersionDB=VersionDB-1 WHERE Modulo='Murvex'");
    }
    {
        Spectator user;
        ASSERT_TRUE(company->Abrir());
        EXPECT_TRUE(user.alerts.empty()) << user.alerts.front();
        ASSERT_TRUE(company->Cerrar());
    }
    EXPECT_FALSE(fileBytes(path("Murvex.bak")) == damaged) << "the upgrade kept the backup";
    EXPECT_TRUE(fileBytes(named) == damaged) << named << " did not outlive the upgrade";
}

namespace {

// A line as "Numero|NLinea|Articulo".
std::set<std::string> linesOf(TDataSource &db, const std::string &table, const std::string &where = "1")
{
    std::set<std::string> lines;
    for (const Row &row : db.QueryArray("SELECT Numero,NLinea,Articulo FROM " + table + " WHERE " + where))
        lines.insert(numberToText(row.at(0).number()) + "|" + numberToText(row.at(1).number()) + "|" +
                     row.at(2).text());
    return lines;
}

// The box's count of the documents and lines kept, as the repaired tables hold them.
void expectKeptCounted(const std::string &box)
{
    const auto count = [&](const char *table) {
        return numberToText(ODB->QueryValue(std::string("SELECT Count(*) FROM ") + table).number());
    };
    EXPECT_NE(box.find("Se han salvado " + count("Documentos") + " documentos pendientes con " + count("Lineas") +
                       " líneas y "_ansi + count("Enviados") + " documentos enviados con " + count("EnviadosLineas") +
                       " líneas."_ansi),
              std::string::npos)
        << box;
}

// The sentence of the lines kept among the deleted ones where nothing told them apart.
const std::string keptDeletedSaid = " líneas de documentos pendientes no se han podido distinguir de las líneas "_ansi
                                    "borradas: se han guardado como borradas"_ansi;

// The number the box says just before `at`.
long countSaidBefore(const std::string &box, size_t at)
{
    const size_t from = box.rfind(' ', at - 1) + 1;
    return std::stol(box.substr(from, at - from));
}

}  // namespace

// A shop whose pending documents had lines deleted, damaged where the program placed its
// tables' records and roots: no deleted line becomes a live one (to be sent as counted), no
// pending document becomes a sent one (never to be sent), no line is lost to a row id another
// table's row has, and the box counts what was kept where it was kept.
TEST_F(RepairSalvage, DeletedLinesStayDeletedAndPendingDocumentsStayPending)
{
    using Shop = DeletedLinesShop;
    ASSERT_TRUE(company->Crear("", ""));
    ASSERT_TRUE(company->Cerrar());
    std::map<std::string, std::set<int>> damages;
    std::set<std::string> live, deleted, sentLines;
    {
        auto db = connect();
        Shop::write(*db);
        live = linesOf(*db, "Lineas");
        deleted = linesOf(*db, "LineasBorradas");
        sentLines = linesOf(*db, "EnviadosLineas");
        ASSERT_EQ(live.size(), size_t(Shop::pendingDocuments * (Shop::pendingLines - Shop::deletedPerDocument)));
        ASSERT_EQ(deleted.size(), size_t(Shop::pendingDocuments * Shop::deletedPerDocument));
        // The program's build keeps both records of the pending lines on one page of the schema.
        ASSERT_EQ(Shop::schemaPageOf(*db, "LineasBorradas"), Shop::schemaPageOf(*db, "Lineas"));
        damages = Shop::damages(*db);
        for (const auto &[damage, pages] : damages)
            ASSERT_FALSE(pages.count(0)) << damage;
    }
    const std::string shop = fileBytes(path("Murvex.db"));
    std::set<std::string> pendingNumbers;
    for (int number = Shop::firstPending; number < Shop::firstPending + Shop::pendingDocuments; ++number)
        pendingNumbers.insert(numberToText(number));

    for (const auto &[damage, pages] : damages) {
        SCOPED_TRACE(damage);
        const std::string box = repairedBox(shop, pages);
        ASSERT_FALSE(box.empty());

        // No deleted line is live, no pending document sent.
        const std::set<std::string> nowLive = linesOf(*ODB, "Lineas");
        for (const std::string &line : deleted)
            EXPECT_FALSE(nowLive.count(line)) << "deleted line made live: " << line;
        for (const Row &row : ODB->QueryArray("SELECT Numero FROM Enviados"))
            EXPECT_FALSE(pendingNumbers.count(numberToText(row.at(0).number())))
                << "pending document made sent: " << row.at(0).number();
        for (const Row &row : ODB->QueryArray("SELECT DISTINCT Numero FROM EnviadosLineas"))
            EXPECT_FALSE(pendingNumbers.count(numberToText(row.at(0).number())))
                << "pending lines made sent: " << row.at(0).number();
        if (damage == Shop::rootsOfThePendingLines) {
            EXPECT_EQ(nowLive, live);
            EXPECT_EQ(linesOf(*ODB, "LineasBorradas"), deleted);
        }
        // Every line is still somewhere.
        std::set<std::string> kept = nowLive;
        for (const char *table : {"LineasBorradas", "EnviadosLineas"})
            kept.merge(linesOf(*ODB, table));
        for (const auto *lines : {&live, &deleted, &sentLines})
            for (const std::string &line : *lines)
                EXPECT_TRUE(kept.count(line)) << "lost: " << line;

        // The box counts what is where; live lines kept among the deleted ones are said.
        expectKeptCounted(box);
        size_t liveKeptDeleted = 0;
        const std::set<std::string> nowDeleted = linesOf(*ODB, "LineasBorradas");
        for (const auto *lines : {&live, &sentLines})
            for (const std::string &line : *lines)
                liveKeptDeleted += nowDeleted.count(line);
        const size_t said = box.find(keptDeletedSaid);
        EXPECT_EQ(said != std::string::npos, liveKeptDeleted > 0) << box;
        if (said != std::string::npos) {
            const long stated = countSaidBefore(box, said);
            EXPECT_GE(stated, long(liveKeptDeleted)) << box;
            EXPECT_LE(stated, long(nowDeleted.size())) << box;
        }
        ASSERT_TRUE(company->Cerrar());
    }
}

namespace {

// The lines of the pending documents with what a person types on them and when they were saved:
// "Numero|NLinea|Articulo|Precio|Estado|Fecha|Hora".
std::multiset<std::string> savedLinesOf(TDataSource &db, const std::string &table)
{
    std::multiset<std::string> lines;
    for (const Row &row : db.QueryArray("SELECT Numero,NLinea,Articulo,Precio,ifnull(Estado,''),Fecha,Hora FROM " +
                                            table + " WHERE Numero>=?",
                                        {DeletedLinesShop::firstPending}))
        lines.insert(numberToText(row.at(0).number()) + "|" + numberToText(row.at(1).number()) + "|" +
                     row.at(2).text() + "|" + numberToText(row.at(3).number()) + "|" + row.at(4).text() + "|" +
                     row.at(5).toString() + "|" + row.at(6).text());
    return lines;
}

// "Numero|NLinea" of a line named as above.
std::string numberOf(const std::string &line)
{
    return line.substr(0, line.find('|', line.find('|') + 1));
}

}  // namespace

// Lines on which a price or a state was typed: what each held before is kept among the deleted
// lines under the live line's own number. A repair that cannot read where the pending lines'
// tables are keeps both rows (one number in each table, never one lost to the other), keeps
// a deleted line out of the live ones, and tells the live row from its former state by what
// tells them apart: the tables' indexes, or the later save. Only where nothing tells (the price
// typed in the minute of the scan) may the two change places, and the box says so. So the send,
// which compares the server's copy with both tables, still knows every state of the line.
TEST_F(RepairSalvage, ALineAndWhatItHeldBeforeAPriceWasTypedBothStayWhereTheyWere)
{
    using Shop = DeletedLinesShop;
    for (const bool sameMinute : {false, true}) {
        SCOPED_TRACE(sameMinute ? "typed in the minute of the scan" : "typed a day later");
        removeDatabase();
        ASSERT_TRUE(company->Crear("", ""));
        ASSERT_TRUE(company->Cerrar());
        std::map<std::string, std::set<int>> damages;
        std::multiset<std::string> live, kept;
        {
            auto db = connect();
            Shop::write(*db);
            Shop::typeOnLines(*db, sameMinute ? "2026-12-01" : "2026-12-02", sameMinute ? "10:00" : "11:30");
            live = savedLinesOf(*db, "Lineas");
            kept = savedLinesOf(*db, "LineasBorradas");
            damages = Shop::damages(*db);
        }
        // The live lines with a former state beside them.
        std::set<std::string> typedNumbers;
        for (const std::string &line : live)
            for (const std::string &before : kept)
                if (numberOf(before) == numberOf(line))
                    typedNumbers.insert(numberOf(line));
        ASSERT_EQ(typedNumbers.size(), size_t(Shop::pendingDocuments * std::size(Shop::typedLines)));
        const std::string shop = fileBytes(path("Murvex.db"));

        for (const auto &[damage, pages] : damages) {
            SCOPED_TRACE(damage);
            const std::string box = repairedBox(shop, pages);
            ASSERT_FALSE(box.empty());
            const std::multiset<std::string> nowLive = savedLinesOf(*ODB, "Lineas"),
                                             nowKept = savedLinesOf(*ODB, "LineasBorradas");

            // Every row is kept once, the key both tables share notwithstanding.
            std::multiset<std::string> before = live, after = nowLive;
            before.insert(kept.begin(), kept.end());
            after.insert(nowKept.begin(), nowKept.end());
            const std::multiset<std::string> nowSent = savedLinesOf(*ODB, "EnviadosLineas");
            after.insert(nowSent.begin(), nowSent.end());
            EXPECT_EQ(after, before);
            // A deleted line is never live; a line and its former state never both live.
            std::set<std::string> liveNumbers;
            for (const std::string &line : nowLive) {
                EXPECT_TRUE(liveNumbers.insert(numberOf(line)).second) << "twice live: " << line;
                if (kept.count(line) && !typedNumbers.count(numberOf(line)))
                    ADD_FAILURE() << "deleted line made live: " << line;
            }
            // Where the indexes or the later save tell them, each row stays in its table.
            size_t swapped = 0;
            for (const std::string &line : live)
                if (typedNumbers.count(numberOf(line)) && !nowLive.count(line))
                    ++swapped;
            if (damage == Shop::rootsOfThePendingLines) {
                EXPECT_EQ(nowLive, live);
                EXPECT_EQ(nowKept, kept);
            } else if (!sameMinute) {
                EXPECT_EQ(swapped, 0u);
            }
            // Where nothing told, the box says how many lines may have changed places.
            const size_t saidSwapped = box.find(" líneas de documentos pendientes no se ha podido distinguir el "_ansi
                                                "precio o el estado que se tecleó de lo que tenían antes"_ansi);
            if (swapped > 0) {
                EXPECT_NE(saidSwapped, std::string::npos) << box;
            }
            if (swapped > 0 && saidSwapped != std::string::npos) {
                EXPECT_GE(countSaidBefore(box, saidSwapped), long(swapped)) << box;
            }

            // The box counts what is where.
            expectKeptCounted(box);
            size_t liveKeptDeleted = 0;
            for (const std::string &line : live)
                liveKeptDeleted += nowKept.count(line);
            const size_t said = box.find(keptDeletedSaid);
            if (liveKeptDeleted > swapped) {
                EXPECT_NE(said, std::string::npos) << box;
            }
            if (said != std::string::npos) {
                const long stated = countSaidBefore(box, said);
                EXPECT_GE(stated, long(liveKeptDeleted - swapped)) << box;
                EXPECT_LE(stated, long(ODB->QueryValue("SELECT Count(*) FROM LineasBorradas").number())) << box;
            }
            ASSERT_TRUE(company->Cerrar());
        }
    }
}

// The only page of the pending headers zeroed: each document's header is made again from its
// lines, with the type they still tell (a state is kept on gift lists' lines alone); the others
// are left for the person to choose when the document is first opened, which the box says,
// and the box asks for nothing else.
TEST_F(RepairSalvage, RebuiltHeadersTakeTheTypeTheirLinesTellOrWaitForThePersonsChoice)
{
    using Shop = DeletedLinesShop;
    ASSERT_TRUE(company->Crear("", ""));
    ASSERT_TRUE(company->Cerrar());
    int headers = 0;
    {
        auto db = connect();
        Shop::write(*db);
        ASSERT_EQ(db->QueryValue("SELECT Count(*) FROM dbstat WHERE name='Documentos'").number(), 1);
        headers = Shop::rootPageOf(*db, "Documentos");
    }
    Shop::zeroPages(path("Murvex.db"), {headers});
    Spectator user;
    ASSERT_TRUE(company->Abrir());
    EXPECT_TRUE(user.errors.empty()) << user.errors.front();
    ASSERT_EQ(user.alerts.size(), 1u);
    const std::string box = user.alerts[0];
    std::string expected, types;
    int unknown = 0;
    for (int number = Shop::firstPending; number < Shop::firstPending + Shop::pendingDocuments; ++number) {
        const bool giftList = Shop::typeOf(number) == "LR";
        expected += (expected.empty() ? "" : "|") + std::to_string(number) + "," + (giftList ? "LR" : "");
        unknown += giftList ? 0 : 1;
    }
    for (const Row &row : ODB->QueryArray("SELECT Numero,Tipo FROM Documentos ORDER BY Numero"))
        types += (types.empty() ? "" : "|") + numberToText(row.at(0).number()) + "," + row.at(1).text();
    EXPECT_EQ(types, expected);
    EXPECT_EQ(ODB->QueryValue("SELECT Count(*) FROM Lineas").number(),
              Shop::pendingDocuments * (Shop::pendingLines - Shop::deletedPerDocument));
    EXPECT_NE(box.find("De 12 documentos pendientes solo quedaban las líneas: se han rehecho sus cabeceras"_ansi),
              std::string::npos)
        << box;
    EXPECT_NE(box.find(EmpresaWords::typeToChooseText(unknown)), std::string::npos) << box;
    EXPECT_EQ(box.find("Revise"), std::string::npos) << box;
    ASSERT_TRUE(company->Cerrar());
}

// The sentences of the repair's box that carry a count, in the form of each count.
TEST(RepairWords, EachCountIsSaidInTheSentenceOfItsNumber)
{
    const struct
    {
        long count;
        std::string typeToChoose, keptDeleted, keptPending;
    } cases[] = {
        {1, " No se sabe de qué tipo es uno de ellos: se le preguntará al abrirlo por primera vez.",
         " 1 línea de un documento pendiente no se ha podido distinguir de las líneas borradas: se ha guardado "
         "como borrada y no se enviará.",
         " 1 documento no se ha podido distinguir de los enviados: se ha guardado como pendiente."},
        {2, " No se sabe de qué tipo son 2 de ellos: se le preguntará al abrir cada uno por primera vez.",
         " 2 líneas de documentos pendientes no se han podido distinguir de las líneas borradas: se han guardado "
         "como borradas y no se enviarán.",
         " 2 documentos no se han podido distinguir de los enviados: se han guardado como pendientes."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(EmpresaWords::typeToChooseText(c.count), utf8ToAnsi(c.typeToChoose));
        EXPECT_EQ(EmpresaWords::linesKeptDeletedText(c.count), utf8ToAnsi(c.keptDeleted));
        EXPECT_EQ(EmpresaWords::documentsKeptPendingText(c.count), utf8ToAnsi(c.keptPending));
    }
}
