// Remote files, folders, mail and the query helpers of the plain web data source.
#include "TestGateway.h"
#include "common/AnsiLiteral.h"

#include <gtest/gtest.h>

TEST(WebRemoteFilesGateway, FilesAndFolders)
{
    DatabaseGuard db;
    auto source = TestGateway::instance().plainSource(db.name());
    // The database name is unique to the test, so using it as a folder keeps the files apart from
    // other tests.
    const std::string folder = db.name();  // a folder of this test's own

    EXPECT_FALSE(source->IsDir(folder).logical());
    EXPECT_TRUE(source->ForceDir(folder + "/uno/dos"));
    EXPECT_TRUE(source->IsDir(folder + "/uno/dos").logical());
    // With no folder given, the answer is true without a request.
    EXPECT_TRUE(source->IsDir().logical());  // no folder: true without asking

    // The length of 17 is given explicitly so that the embedded NUL and the bytes after it stay in
    // the string, which makes the upload a binary round trip.
    const std::string contents = std::string("línea 1\r\n\0binario"_ansi, 17);
    EXPECT_TRUE(source->UploadFile(folder + "/uno/a.txt", contents));
    EXPECT_TRUE(source->IsFile(folder + "/uno/a.txt").logical());
    EXPECT_EQ(source->DnloadFile(folder + "/uno/a.txt"), contents);
    EXPECT_EQ(source->AFiles(folder + "/uno"), (List{Value("a.txt")}));
    EXPECT_EQ(source->ADirs(folder + "/uno"), (List{Value("dos")}));

    EXPECT_EQ(source->RenameFile(folder + "/uno/a.txt", folder + "/uno/b.txt"), Value(true));
    // After the rename, downloading the old name yields an empty string.
    EXPECT_EQ(source->DnloadFile(folder + "/uno/a.txt"), "");
    EXPECT_TRUE(source->DeleteFile(folder + "/uno/b.txt"));
    // Deleting the file a second time fails because it is already gone.
    EXPECT_FALSE(source->DeleteFile(folder + "/uno/b.txt"));
    EXPECT_TRUE(source->AFiles(folder + "/uno").empty());
    EXPECT_TRUE(source->AFiles(folder + "/nada").empty());

    EXPECT_TRUE(source->RemoveDir(folder + "/uno/dos").logical());
    EXPECT_FALSE(source->RemoveDir(folder + "/uno/dos").logical());

    // Nothing outside the gateway's folder.
    source->ClearErrors();
    // A path that climbs out of the gateway's folder is refused.
    EXPECT_FALSE(source->IsDir("../..").logical());
    ASSERT_FALSE(source->aErrors.empty());
    // rfind with position 0 checks only for a prefix, so the quoted name that follows is not
    // checked.
    EXPECT_EQ(source->aErrors.back().operation.rfind("WEBDB:Request-Read(", 0), 0u) << "an Error element";
}

TEST(WebRemoteFilesGateway, QueryHelpersAddressAndMail)
{
    DatabaseGuard db;
    auto source = TestGateway::instance().plainSource(db.name());
    ASSERT_TRUE(source->Execute("CREATE TABLE T (Id INT, Nombre VARCHAR(10))"));
    ASSERT_TRUE(source->Execute("INSERT INTO T VALUES (1, 'a'), (2, 'b')"));
    const List hashes = source->QueryArrayHash("SELECT Id, Nombre FROM T ORDER BY Id");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ((*hashes[1].hash())["Nombre"], Value("b"));
    EXPECT_EQ(source->QueryRowHash("SELECT Nombre FROM T WHERE Id = 1")["Nombre"], Value("a"));
    // The third argument is the hash returned when no row matches, so its key x shows up for Id 9.
    EXPECT_TRUE(source->QueryRowHash("SELECT Nombre FROM T WHERE Id = 9", {}, {{"x", Value(1)}}).count("x"));

    const List catalogs = source->GetCatalogs();
    EXPECT_NE(std::find(catalogs.begin(), catalogs.end(), Value(db.name())), catalogs.end());
    EXPECT_TRUE(source->DelTable("T"));
    EXPECT_FALSE(source->File("T"));

    EXPECT_EQ(source->MyIP(), "127.0.0.1");
    EXPECT_EQ(source->MyLocation(), "Bucle local, Red interna (--)");
    // Sending mail fails here, and cLastError holds the text the server sent back.
    EXPECT_FALSE(source->SendMail("a@example.invalid"));
    EXPECT_FALSE(source->cLastError.empty()) << "the server's SendError text";
}
