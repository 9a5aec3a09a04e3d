// The catalogue download in the scanner program shows the touch box with its cancel button:
// cancelling it stops the download and keeps MurvexUpdate; a finished download closes it.
// The server is a client that answers from memory.
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "data/TableSql.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "scanner/CatalogueWaitBox.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/PayloadCipher.h"
#include "serverlink/ServerWords.h"
#include "touch/MetroMsgProcedures.h"

#include <QApplication>
#include <QByteArray>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const Key = "Tq7-vN2#pL9xWm4e";
const char *const WaitText = "Actualizando el catálogo del servidor..."_ansi;

std::string hex(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

// An article row as the articles query returns it: Codigo, DeleteReg, then the stored
// columns (texts, prices and discounts, texts, quantities, texts, LastUpdate).
std::string articleRow(const std::string &code)
{
    std::string row = "A[C'" + hex(code) + "',C''";
    for (const char *letters = "CCCCNNNNNNNNNNCCCCCCNNNNNNNNNNCC"; *letters; ++letters)
        row += *letters == 'C' ? ",C'" + hex("x") + "'" : std::string(",N'1.5'");
    return row + ",D'2026-12-14 09:00:00']";
}

TMetroMsg *openBox()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *box = dynamic_cast<TMetroMsg *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Answers the download's queries from memory: the server time, one page of articles, and
// nothing for barcodes, variations and cards.
class MemoryServer : public TMurvexDataSource
{
public:
    MemoryServer()
    {
        cCryptKey = Key;
        nIdUser = 42;
    }

    bool Ready() override { return true; }

    bool Request(const std::string &, std::string &payload) override
    {
        std::string data;
        if (payload.find("NOW()") != std::string::npos) {
            data = "A[D'2026-12-14 10:00:00']";
        } else if (payload.find("MvxArticulos") != std::string::npos) {
            for (int i = 1; i <= 5; ++i)
                data += articleRow("A" + std::to_string(i));
            boxDuringDownload = openBox();
            if (onArticles)
                onArticles();
        }
        if (!data.empty()) {
            data.append(8 - data.size() % 8, ServerWords::FillCharacter);
            data = QByteArray::fromStdString(PayloadCipher(Key).encrypt(data)).toBase64().toStdString();
        }
        payload = "<Answer><Query>q</Query><Data>" + data + "</Data></Answer>";
        return XmlLoad(payload);
    }

    std::function<void()> onArticles;
    QPointer<TMetroMsg> boxDuringDownload;
};

struct LocalCatalogue
{
    LocalCatalogue() : db(std::make_shared<TSQLiteDataSource>(folder.file("Murvex.db")))
    {
        db->Connect();
        for (const TableDef &table : TMurvexModule().Tablas()) {
            if (table.name == "Articulos" || table.name == "CodBarras" || table.name == "Variaciones" ||
                table.name == "Tarjetas")
                db->Execute(createTableSql(table.name, table.columns));
            if (table.name == "Config") {
                std::vector<ColumnDef> columns = table.columns;
                columns.push_back(column("Tienda", "C", 1));
                db->Execute(createTableSql("Config", columns));
            }
        }
        db->Execute("INSERT INTO Config (Tienda, IdScanner) VALUES ('1', 7)");
    }

    double articles() { return db->QueryValue("SELECT COUNT(*) FROM Articulos").number(); }
    Value murvexUpdate() { return db->QueryValue("SELECT MurvexUpdate FROM Config"); }

    TempDir folder;
    std::shared_ptr<TSQLiteDataSource> db;
};

}  // namespace

TEST(CatalogueWaitBox, RegisteredByNameAsTheDownloadsWindow)
{
    registerCatalogueWaitBox();
    const Value window = FUNCEXECUTE(CatalogueUpdate::WaitWindowFunction, {Value(WaitText)});
    auto waitBox = std::dynamic_pointer_cast<CatalogueWaitWindow>(window.object());
    ASSERT_TRUE(waitBox);
    TMetroMsg *box = openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->oTexto->cCaption(), WaitText);
    EXPECT_TRUE(box->oBtnCancel->isVisible());
    EXPECT_FALSE(box->oBtnOk->isVisible());
    EXPECT_TRUE(waitBox->IsOpen());
    waitBox->Close();
    EXPECT_FALSE(waitBox->IsOpen());
    EXPECT_FALSE(openBox());
}

TEST(CatalogueWaitBox, CancellingTheBoxStopsTheDownload)
{
    registerCatalogueWaitBox();
    LocalCatalogue local;
    MemoryServer server;
    // The user cancels while the first page of articles is being stored.
    server.onArticles = [] {
        QTimer::singleShot(0, [] {
            if (TMetroMsg *box = openBox())
                QTest::keyClick(box, Qt::Key_Escape);
        });
    };
    GetUpdate(server, *local.db);
    ASSERT_TRUE(server.boxDuringDownload);  // still there: a cancelled box closes, deleted later
    EXPECT_FALSE(isBoxOpen(server.boxDuringDownload));
    EXPECT_EQ(local.articles(), 1);  // the row in hand when the box closed
    EXPECT_TRUE(local.murvexUpdate().isEmpty());
    EXPECT_FALSE(openBox());
}

TEST(CatalogueWaitBox, FinishedDownloadClosesTheBox)
{
    registerCatalogueWaitBox();
    LocalCatalogue local;
    MemoryServer server;
    GetUpdate(server, *local.db);
    EXPECT_TRUE(server.boxDuringDownload) << "the box was open while the articles came";
    EXPECT_EQ(local.articles(), 5);
    EXPECT_FALSE(local.murvexUpdate().isEmpty());
    EXPECT_FALSE(openBox());
}
