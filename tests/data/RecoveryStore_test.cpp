// The recovery store's file: one per running instance, orphans told from live stores, its
// values written as text and read back, and nothing of its rows readable in the file.
#include "data/RecoveryFile.h"
#include "data/RecoveryValues.h"
#include "common/HexText.h"
#include "data/SQLiteDataSource.h"
#include "common/Dates.h"
#include "tests/support/OwnProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

namespace {

TEST(RecoveryValues, EveryKindOfValueComesBackAsItWas)
{
    const Value values[] = {Value("Caja ~~ azul \\ con: separadores"), Value(12.5), Value(-3), Value(0),
                            Value(makeDate(2024, 2, 29)), Value(Date{}), Value(true), Value(false), Value(""),
                            Value("línea\r\nsegunda\ttab"), Value()};
    std::string fields;
    for (const Value &value : values)
        appendRecoveryField(fields, value);
    const std::string hex = toHexText(fields);
    std::string read = fromHexText(hex).value_or(std::string());
    for (const Value &value : values) {
        SCOPED_TRACE(value.toString());
        const Value back = GETVALUE(read);
        if (value.isNil())
            EXPECT_TRUE(back.isNil());
        else
            EXPECT_EQ(back, value);
    }
    EXPECT_EQ(read, "");
    EXPECT_TRUE(GETVALUE(read).isNil());
}

TEST(RecoveryValues, CellsUseTheFixedWords)
{
    EXPECT_EQ(encodeRecoveryValue(Value()), "#NIL#");
    EXPECT_EQ(encodeRecoveryValue(Value(true)), "L:SI_");
    EXPECT_EQ(encodeRecoveryValue(Value(2.25)), "N:2.25");
    EXPECT_EQ(encodeRecoveryValue(Value(makeDate(2024, 3, 1))), "D:01/03/2024");
    EXPECT_TRUE(decodeRecoveryValue("#NIL#").isNil());
    EXPECT_EQ(decodeRecoveryValue("C:#NIL#"), Value("#NIL#"));
    EXPECT_EQ(fromHexText("4G"), std::nullopt);
}

class RecoveryFileTest : public ::testing::Test
{
protected:
    OwnProgramFolder folder;
    std::string stores = folder.file("temp");
    void SetUp() override { mkdir(stores.c_str(), 0700); }
};

TEST_F(RecoveryFileTest, TwoInstancesClaimDifferentFilesAndNeitherIsAnOrphan)
{
    RecoveryFile first(stores, "Murvex"), second(stores, "Murvex");
    const std::string a = first.claimNew(), b = second.claimNew();
    EXPECT_EQ(a, stores + "/Murvex.mrec");
    EXPECT_EQ(b, stores + "/Murvex1.mrec");
    openRecoveryStore(a)->Disconnect();
    openRecoveryStore(b)->Disconnect();
    RecoveryFile third(stores, "Murvex");
    EXPECT_TRUE(third.findOrphans().empty());
    // A program of another name or company has stores of its own.
    RecoveryFile other(stores, "Murvex01");
    EXPECT_EQ(other.claimNew(), stores + "/Murvex01.mrec");
    EXPECT_TRUE(third.findOrphans().empty());

    // The first instance ends normally: its file goes, the name is free again.
    first.erase();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(a)));
    EXPECT_EQ(third.claimNew(), a);
}

TEST_F(RecoveryFileTest, AStoreWhoseOwnerIsGoneIsAnOrphanForOneInstanceOnly)
{
    std::string path;
    {
        // An instance whose process ends without erasing its store: the lock goes with it.
        RecoveryFile dead(stores, "Murvex");
        path = dead.claimNew();
        openRecoveryStore(path)->Disconnect();
    }
    RecoveryFile next(stores, "Murvex"), another(stores, "Murvex");
    auto orphans = next.findOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans.front().path, path);
    EXPECT_TRUE(another.findOrphans().empty());
    // A new store never takes the orphan's name before it was offered.
    EXPECT_NE(another.claimNew(), path);
    next.adopt(std::move(orphans.front()));
    EXPECT_EQ(next.path(), path);
}

TEST_F(RecoveryFileTest, TheFileHoldsNoRowTextInTheClear)
{
    RecoveryFile file(stores, "Murvex");
    const std::string path = file.claimNew();
    auto db = openRecoveryStore(path);
    db->Execute("INSERT INTO TempDocs(Clase, Clave1) VALUES('TEntrada', 'EN0001')");
    db->Execute("INSERT INTO TempLineas(Doc, Fila, C1, C3) VALUES(1, 1, 'N:-8', 'C:ZAPATILLA-ROJA-UNICA')");
    db->Disconnect();
    QFile raw(QString::fromStdString(path));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_FALSE(bytes.contains("ZAPATILLA-ROJA-UNICA"));
    EXPECT_FALSE(bytes.contains("EN0001"));
    EXPECT_FALSE(bytes.contains("SQLite format"));
    // Read through the store's password it is all there.
    EXPECT_EQ(openRecoveryStore(path)->QueryValue("SELECT C3 FROM TempLineas").text(), "C:ZAPATILLA-ROJA-UNICA");
    // The store lies in a private folder and the key file holds its password.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.file("Murvex.key"))));
}

}  // namespace
