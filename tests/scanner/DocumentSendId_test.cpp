// A pending document's send id is bound to the device and the data folder that drew it: the
// same at every send from there, a new one in a copy of the folder or where the folder moved,
// so that two devices never send under one id.
#include "ScannerDatabase.h"
#include "tests/support/TempDir.h"

#include "data/SendIdBinding.h"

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

TEST_F(DocumentSendId, TheFolderThatDrewTheIdKeepsItAndACopyOrAMoveDrawsAnother)
{
    const std::string original = m_dir.path() + "/kiosco";
    const std::string drawn = drawnIn(original);
    ASSERT_TRUE(isBoundSendId(drawn)) << drawn;
    ASSERT_EQ(drawn.size(), size_t(TMurvexModule::sendIdLength));

    const std::string copy = m_dir.path() + "/copia";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(original + "/Murvex.db"), QString::fromStdString(copy + "/Murvex.db")));
    const auto [fromCopy, storedInCopy] = sentFrom(copy);
    EXPECT_NE(fromCopy, drawn) << "a copy of the folder";
    EXPECT_TRUE(isBoundSendId(fromCopy)) << fromCopy;
    EXPECT_EQ(storedInCopy, fromCopy);
    EXPECT_EQ(sentFrom(copy).first, fromCopy) << "the copy keeps the id it drew";

    EXPECT_EQ(sentFrom(original).first, drawn) << "the folder where it was drawn";

    const std::string moved = m_dir.path() + "/movido";
    ASSERT_TRUE(QDir().rename(QString::fromStdString(original), QString::fromStdString(moved)));
    const std::string fromMoved = sentFrom(moved).first;
    EXPECT_NE(fromMoved, drawn) << "the folder moved";
    EXPECT_NE(fromMoved, fromCopy);
}

// An id drawn before ids were bound (letters and digits alone) may have come with a copy of
// the folder as well: the document draws a bound one, which it keeps.
TEST_F(DocumentSendId, AnIdDrawnBeforeIdsWereBoundIsDrawnAgain)
{
    const std::string folder = m_dir.path() + "/kiosco";
    drawnIn(folder);
    const std::string unbound = "PruebaEnvio0000000000001";
    ASSERT_FALSE(isBoundSendId(unbound));
    {
        TSQLiteDataSource db(folder + "/Murvex.db", "");
        ASSERT_TRUE(db.Connect());
        db.Execute("UPDATE Documentos SET IdEnvio=?", {Value(unbound)});
    }
    const auto [id, stored] = sentFrom(folder);
    EXPECT_TRUE(isBoundSendId(id)) << id;
    EXPECT_EQ(stored, id);
    EXPECT_EQ(sentFrom(folder).first, id);
}
