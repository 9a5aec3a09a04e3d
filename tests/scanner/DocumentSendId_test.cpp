// A pending document's send id belongs to the document, not to where its folder lies: the same
// at every send wherever the folder moved, on whichever host, until the document draws a new
// one for its next upload; an id of an earlier version is replaced by one of this version.
#include "ScannerDatabase.h"
#include "tests/support/TempDir.h"

#include "data/SendId.h"

#include <QDir>
#include <QFile>

namespace {

class DocumentSendId : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
    }

    // A database in the folder with one pending document; answers the id drawn there.
    std::string drawnIn(const std::string &folder)
    {
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        auto db = buildScannerDatabase(folder + "/Murvex.db");
        if (!db)
            return {};
        db->Execute("INSERT INTO Config(Nombre) VALUES('Prueba')");
        db->Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor) VALUES(1,'IN','2026-12-14','10:00','')");
        return TMurvexModule::documentSendId(*db, 1);
    }
    // The id the document has for a send from the folder, and the id stored there afterwards.
    std::pair<std::string, std::string> sentFrom(const std::string &folder)
    {
        TSQLiteDataSource db(folder + "/Murvex.db", "");
        EXPECT_TRUE(db.Connect());
        const std::string id = TMurvexModule::documentSendId(db, 1);
        return {id, db.QueryValue("SELECT IdEnvio FROM Documentos WHERE Numero=1").text()};
    }

    TempDir m_dir;
};

}  // namespace

// The id names the document's server copy after a lost answer: a moved or copied folder
// keeps it (only a new upload's draw changes it, TwoKiosks… tests in the gateway tests).
TEST_F(DocumentSendId, TheIdStaysWithTheDocumentWhereverItsFolderGoes)
{
    const std::string original = m_dir.path() + "/kiosco";
    const std::string drawn = drawnIn(original);
    ASSERT_TRUE(isSendId(drawn)) << drawn;
    ASSERT_EQ(drawn.size(), size_t(TMurvexModule::sendIdLength));
    EXPECT_EQ(sentFrom(original), std::make_pair(drawn, drawn));

    const std::string copy = m_dir.path() + "/copia";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(original + "/Murvex.db"), QString::fromStdString(copy + "/Murvex.db")));
    EXPECT_EQ(sentFrom(copy), std::make_pair(drawn, drawn)) << "a copy of the folder";

    const std::string moved = m_dir.path() + "/movido";
    ASSERT_TRUE(QDir().rename(QString::fromStdString(original), QString::fromStdString(moved)));
    EXPECT_EQ(sentFrom(moved), std::make_pair(drawn, drawn)) << "the folder moved";
}

// Ids of earlier versions (none, one drawn once per document, one bound to the folder) are
// replaced by one of this version, which stays; a renewal draws another.
TEST_F(DocumentSendId, AnIdOfAnEarlierVersionIsDrawnAgainAndARenewalDrawsAnother)
{
    const std::string folder = m_dir.path() + "/kiosco";
    drawnIn(folder);
    for (const std::string earlier : {"", "PruebaEnvio0000000000001", "PruebaEnvio0000-AbCdEfGh"}) {
        SCOPED_TRACE(earlier);
        ASSERT_FALSE(isSendId(earlier));
        {
            TSQLiteDataSource db(folder + "/Murvex.db", "");
            ASSERT_TRUE(db.Connect());
            db.Execute("UPDATE Documentos SET IdEnvio=?", {Value(earlier)});
        }
        const auto [id, stored] = sentFrom(folder);
        EXPECT_TRUE(isSendId(id)) << id;
        EXPECT_EQ(stored, id);
        EXPECT_EQ(sentFrom(folder).first, id);

        TSQLiteDataSource db(folder + "/Murvex.db", "");
        ASSERT_TRUE(db.Connect());
        const std::string renewed = TMurvexModule::renewSendId(db, 1);
        EXPECT_TRUE(isSendId(renewed)) << renewed;
        EXPECT_NE(renewed, id);
        EXPECT_EQ(db.QueryValue("SELECT IdEnvio FROM Documentos WHERE Numero=1").text(), renewed);
    }
}
