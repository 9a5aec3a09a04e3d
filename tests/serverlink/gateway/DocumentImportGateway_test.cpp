// Importing a scanner's document on the retail side, against the test gateway and MariaDB.
#include "CatalogueFixture.h"
#include "OwnProgramFolder.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/ProgramName.h"
#include "tests/support/PlantedFiles.h"
#include "serverlink/DocumentImport.h"
#include "serverlink/DocumentUpload.h"

#include <QDir>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// The send id of the documents these tests upload (a device draws one per document).
const std::string sendId = "PruebaEnvio0000000000001";

// The document dialog's stand-in: picks a row and remembers what it was shown.
class ChooserGuard
{
public:
    explicit ChooserGuard(Value pick)
    {
        registerFunction(DocumentImportWords::chooser, [this, pick](const Arguments &arguments) {
            typeName = arguments.at(0).text();
            shown = arguments.at(1).size();
            return pick;
        });
    }
    ~ChooserGuard() { unregisterFunction(DocumentImportWords::chooser); }
    std::string typeName;
    size_t shown = 0;
};

// A sent line by its fields' names; a column the upload sends besides stays empty.
Row capturedLine(double number, const std::string &hour, const std::string &article, const std::string &barcode,
                 double quantity, double price, double amount, const std::string &state, const std::string &variation,
                 double stock)
{
    const Date day = makeDate(2024, 3, 15);
    Row line(LineFieldCount);
    line[LineNLinea] = number;
    line[LineFecha] = day;
    line[LineHora] = hour;
    line[LineArticulo] = article;
    line[LineCBarras] = barcode;
    line[LineCantidad] = quantity;
    line[LinePrecio] = price;
    line[LineImporte] = amount;
    line[LineEstado] = state;
    line[LineVariacion] = variation;
    line[LineFechaIni] = day;
    line[LineHoraIni] = "10:30";
    line[LineStockIni] = stock;
    return line;
}

Rows capturedLines()
{
    return {
        capturedLine(1, "10:31", "A1", "8400001", 2, 1.5, 3, "Bien", "", 4),
        capturedLine(2, "10:32", "O'Neil ñ"_ansi, "8400002", -1, 12.25, -12.25, "Roto", "Rojo", 0),
    };
}

double serverCount(CatalogueFixture &f, const std::string &table)
{
    return f.plain->QueryValue("SELECT COUNT(*) FROM " + table + " WHERE IdUser = 42").number();
}

struct Taken
{
    int calls = 0;
    Value date;
    std::string time, seller;
    Rows lines;
};

DocumentCallback recorder(Taken &taken, bool accept)
{
    return [&taken, accept](const Value &date, const std::string &time, const std::string &seller, const Rows &lines) {
        ++taken.calls;
        taken.date = date;
        taken.time = time;
        taken.seller = seller;
        taken.lines = lines;
        return accept;
    };
}

void expectSameLines(const Rows &read, const Rows &expected)
{
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        for (size_t j = 0; j < size_t(LineFieldCount); ++j) {
            if (expected[i][j].isNumber())
                EXPECT_DOUBLE_EQ(read[i][j].number(), expected[i][j].number()) << i << "," << j;
            else if (expected[i][j].isDate())
                EXPECT_EQ(read[i][j].date(), expected[i][j].date()) << i << "," << j;
            else
                EXPECT_EQ(read[i][j].text(), expected[i][j].text()) << i << "," << j;
        }
}

// A client whose first reads of a document's lines come back one line short, as an answer
// cut off on its way would.
class ShortReadingClient : public TMurvexDataSource
{
public:
    ShortReadingClient(const TMurvexDataSource &model, int shortReads) : m_shortReads(shortReads)
    {
        CopyConnectionSettings(model);
        nIdUser = model.nIdUser;
    }
    Rows QueryArray(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr) override
    {
        Rows rows = TMurvexDataSource::QueryArray(sql, params, columnNames);
        if (sql.find("COUNT(") == std::string::npos && sql.find("FROM `MvxLineas`") != std::string::npos &&
            m_shortReads > 0 && !rows.empty()) {
            --m_shortReads;
            rows.pop_back();
        }
        return rows;
    }

private:
    int m_shortReads;
};

}  // namespace

TEST(DocumentImportGateway, ServerCopyDeletedOnlyWhenTheLinesWereReadWhole)
{
    // Short reads before the lines come back whole; five reads are made at most.
    const struct { int shortReads; bool taken; } cases[] = {{0, true}, {4, true}, {5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shortReads);
        CatalogueFixture f;
        OwnProgramFolder programFolder;
        const Rows lines = capturedLines();
        ASSERT_TRUE(SendDocument(*f.client, MurvexStation{7, "1"}, sendId, 15, "IN", makeDate(2024, 3, 15), "10:30",
                                 "Ana", lines));
        ShortReadingClient client(*f.client, c.shortReads);
        ASSERT_TRUE(client.Connect()) << client.cLastError;

        ChooserGuard chooser(0);
        Taken taken;
        const Rows read = GetDocument(client, "IN", recorder(taken, true), {false, {"1"}});
        EXPECT_EQ(taken.calls, c.taken ? 1 : 0);
        EXPECT_EQ(read.size(), c.taken ? lines.size() + 1 : 0u);
        EXPECT_EQ(serverCount(f, "MvxDocumentos"), c.taken ? 0 : 1);
        EXPECT_EQ(serverCount(f, "MvxLineas"), c.taken ? 0 : 3);
        EXPECT_EQ(GetOldDocuments("IN").size(), c.taken ? 1u : 0u);
    }
}

TEST(DocumentImportGateway, ScannerDocumentImportedCopiedAndDeletedOnlyWhenTaken)
{
    CatalogueFixture f;
    OwnProgramFolder programFolder;
    const Rows lines = capturedLines();
    ASSERT_TRUE(SendDocument(*f.client, MurvexStation{7, "1"}, sendId,
                             15, "IN", makeDate(2024, 3, 15), "10:30", "Ana", lines));

    ChooserGuard chooser(0);
    Taken refused;
    const Rows first = GetDocument(*f.client, "IN", recorder(refused, false), {false, {"1"}});
    EXPECT_EQ(chooser.typeName, "inventario o exposición"_ansi);
    EXPECT_EQ(chooser.shown, 1u);
    ASSERT_EQ(refused.calls, 1);
    EXPECT_EQ(refused.time, "10:30");
    EXPECT_EQ(refused.seller, "Ana");
    EXPECT_EQ(first.size(), 3u);  // the two lines and the closing line
    EXPECT_EQ(first[1][LineArticulo].text(), "O'Neil ñ"_ansi);
    // Refused: the server keeps the document.
    EXPECT_EQ(serverCount(f, "MvxDocumentos"), 1);

    const Rows copies = GetOldDocuments("IN");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0][0].number(), 7);
    EXPECT_EQ(copies[0][1].number(), 15);
    EXPECT_EQ(copies[0][2].date(), makeDate(2024, 3, 15));
    EXPECT_EQ(copies[0][3].text(), "10:30");
    EXPECT_TRUE(GetOldDocuments("EN").empty());
    expectSameLines(LoadOldDocument(copies[0][6].text()), lines);

    Taken accepted;
    GetDocument(*f.client, "IN", recorder(accepted, true), {false, {"1"}});
    EXPECT_EQ(accepted.calls, 1);
    EXPECT_EQ(serverCount(f, "MvxDocumentos"), 0);
    EXPECT_EQ(serverCount(f, "MvxLineas"), 0);
    // A second import wrote a second copy beside the first.
    EXPECT_EQ(GetOldDocuments("IN").size(), 2u);

    // Local mode reads the copies.
    Taken local;
    const Rows again = GetDocument(*f.client, "IN", recorder(local, false), {true, {}});
    EXPECT_EQ(local.calls, 1);
    expectSameLines(again, lines);
}

// The kiosk sent A and B and lost the answer; while the import waits for the operator, the
// kiosk sends the document again with C scanned since (its copy replaced under a new send id).
// The import offers the copy on the server when the operator accepts, and deletes only the
// copy it imported: nothing scanned is lost, nothing imported twice.
TEST(DocumentImportGateway, ACopySentAgainWhileTheOperatorWaitsIsReadAndOfferedBeforeAnythingIsDeleted)
{
    const MurvexStation station{7, "1"};
    const std::string resentId = "PruebaEnvio0000000000002";
    const struct
    {
        const char *what;
        bool resent;          // the kiosk's second send while the first copy is offered
        bool acceptedAgain;   // the newer copy, offered in its turn
        int calls;
        size_t linesTaken;    // what the last offer held, the closing line with them
        double serverLines;   // left on the server
    } cases[] = {
        {"nothing sent meanwhile", false, true, 1, 3, 0},
        {"A, B and C sent meanwhile, then accepted", true, true, 2, 4, 0},
        {"A, B and C sent meanwhile, then refused", true, false, 2, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        OwnProgramFolder programFolder;
        const Rows firstSend = capturedLines();
        Rows secondSend = firstSend;
        secondSend.push_back(capturedLine(3, "10:33", "C3", "8400003", 1, 2, 2, "Bien", "", 1));
        ASSERT_TRUE(SendDocument(*f.client, station, sendId, 15, "IN", makeDate(2024, 3, 15), "10:30", "Ana", firstSend));

        ChooserGuard chooser(0);
        Taken taken;
        const DocumentCallback operatorAnswers = [&](const Value &date, const std::string &time,
                                                     const std::string &seller, const Rows &lines) {
            recorder(taken, true)(date, time, seller, lines);
            if (taken.calls == 1 && c.resent) {
                // The kiosk's send: its own copy released, the document uploaded under a new id.
                EXPECT_EQ(releaseOwnCopy(*f.client, station, sendId, 15, "IN", makeDate(2024, 3, 15), "10:30", "Ana",
                                         firstSend, {}),
                          ServerCopy::Released);
                EXPECT_TRUE(SendDocument(*f.client, station, resentId, 15, "IN", makeDate(2024, 3, 15), "10:30",
                                         "Ana", secondSend));
            }
            return taken.calls == 1 || c.acceptedAgain;
        };
        const Rows read = GetDocument(*f.client, "IN", operatorAnswers, {false, {"1"}});
        EXPECT_EQ(taken.calls, c.calls);
        EXPECT_EQ(taken.lines.size(), c.linesTaken);
        EXPECT_EQ(read.size(), c.linesTaken);
        EXPECT_EQ(serverCount(f, "MvxLineas"), c.serverLines);
        EXPECT_EQ(serverCount(f, "MvxDocumentos"), c.serverLines > 0 ? 1 : 0);
        if (c.serverLines > 0) {
            EXPECT_EQ(f.plain->QueryValue("SELECT IdEnvio FROM MvxDocumentos").text(), resentId);
        }
    }
}

TEST(DocumentImportGateway, NothingChosenOrAnotherStoreTakesNothing)
{
    CatalogueFixture f;
    OwnProgramFolder programFolder;
    ASSERT_TRUE(SendDocument(*f.client, MurvexStation{7, "1"}, sendId, 3, "EN", makeDate(2024, 3, 15), "09:00", "Luis",
                             capturedLines()));
    Taken taken;
    {
        ChooserGuard cancelled{Value()};
        EXPECT_TRUE(GetDocument(*f.client, "EN", recorder(taken, true), {false, {"1"}}).empty());
    }
    {
        ChooserGuard chooser(0);
        EXPECT_TRUE(GetDocument(*f.client, "EN", recorder(taken, true), {false, {"2"}}).empty());
        EXPECT_EQ(chooser.shown, 0u);
    }
    EXPECT_TRUE(GetDocument(*f.client, "EN", recorder(taken, true), {false, {"1"}}).empty());  // no dialog at all
    EXPECT_EQ(taken.calls, 0);
    EXPECT_EQ(serverCount(f, "MvxDocumentos"), 1);
    EXPECT_TRUE(QDir(QString::fromStdString(programFolder.file("Copias"))).isEmpty());
}

TEST(DocumentImport, UniqueFilesNeverReuseAName)
{
    OwnProgramFolder programFolder;
    const std::string folder = programFolder.file("a/b");
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = CREATEUNIQUEFILE(folder, "07");
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(name)));
    }
    EXPECT_EQ(CREATEUNIQUEFILE("/proc/no-such/place", "07"), "");
}

// The copies lie in the program folder: a FIFO, a link to a device or an oversized file left
// there among them neither blocks the list of copies nor the opening of one, and gives no lines.
TEST(DocumentImport, PlantedCopiesNeitherBlockNorGiveLines)
{
    OwnProgramFolder programFolder;
    const std::string folder = programFolder.file(DocumentImportWords::copiesFolder);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const Rows lines{{Value(1.0), Value(), Value("10:00"), Value("A1"), Value("8400000000017"), Value(2.0),
                      Value(1.5), Value(3.0), Value(""), Value(""), Value(), Value(""), Value(0.0)}};
    const std::string copy = documentCopyText(7, "IN", 15, Value(), "10:00", "", lines);
    const std::string own = folder + "/" + SELFNAME() + "20260101100000000.txt";
    std::ofstream(own, std::ios::binary) << copy;
    ASSERT_EQ(LoadOldDocument(own).size(), 1u);

    const std::vector<PlantedFile> planted =
        plantFiles(folder, SELFNAME() + "20260101%s.txt", DocumentImportWords::longestCopy, copy + "%pad");
    Rows listed;
    endsAtOnce("the list of copies", [&] { listed = GetOldDocuments("IN"); });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0][6].text(), own);
    for (const PlantedFile &file : planted) {
        Rows read;
        endsAtOnce(file.kind, [&] { read = LoadOldDocument(folder + "/" + file.name); });
        EXPECT_TRUE(read.empty()) << file.kind;
    }
}
