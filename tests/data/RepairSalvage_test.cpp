// The repair keeps every row that can still be read: a shop's database is damaged one page at
// a time, every page in turn, and after the repair each row that an independent reader finds
// on the intact leaf pages (page_scan.py, which knows nothing of the program's reading) is
// still there, in its own table, with no line left without its document.
#include "data/Empresas.h"

#include "CompanyFixture.h"
#include "DataTestSupport.h"
#include "Spectator.h"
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

    static RowNames kept(TDataSource &db)
    {
        RowNames rows;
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

    void restore(const std::string &bytes)
    {
        for (const QString &name : QDir(QString::fromStdString(m_dir.path())).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith("Murvex.") && name != "Murvex.key" && !name.endsWith(".log"))
                QFile::remove(QString::fromStdString(path(name.toStdString())));
        std::ofstream(path("Murvex.db"), std::ios::binary) << bytes;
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
