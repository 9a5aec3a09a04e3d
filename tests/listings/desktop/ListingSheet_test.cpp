// The listing writer's spreadsheet: layout rows, formats, text kept as text, widths, the
// file handed to the desktop, and the message when that fails.
#include "SheetReading.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/UserMessages.h"
#include "listings/ArrayDataset.h"
#include "listings/QZListado.h"
#include "listings/desktop/ListingWorkbook.h"
#include "listings/desktop/TListado.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ListingSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records each file handed over and answers openerAnswer, so a test can make the opening
        // fail.
        previousOpener = TListado::setSpreadsheetOpener([this](const std::string &file) {
            opened.push_back(file);
            return openerAnswer;
        });
        previousBox = setStopBoxHandler([this](const std::string &text, const std::string &) { boxes.push_back(text); });
    }
    void TearDown() override
    {
        TListado::setSpreadsheetOpener(previousOpener);
        setStopBoxHandler(previousBox);
        // Every file handed to the opener is deleted after the test.
        for (const std::string &file : opened)
            QFile::remove(QString::fromStdString(file));
    }

    // A listing of four columns: code (text), amount (number, two decimals, blank zero),
    // date, and a multi-line note; three rows, the third with a text that looks like a formula.
    std::string writeListing(const std::string &legend)
    {
        // excel true and no path: the writer builds a spreadsheet file and hands it to the opener.
        std::optional<bool> excel = true;
        std::string printer;
        // The "/" and ":" in the title cannot appear in a sheet name; the first test expects
        // "Ventas por artículo - tienda 20", cut to 31 characters.
        TListado listing("Ventas por artículo / tienda: 2024"_ansi, excel, printer, false);
        EXPECT_TRUE(listing.lOk());
        listing.SetLeyenda(legend);
        listing.AddColumn({"Código"_ansi, "C", 8, 0, "", "L"});
        // The Z in the picture blanks zeros: its format gains a third section "#" for zero values.
        listing.AddColumn({"Importe neto", "N", std::nullopt, std::nullopt, "@EZ 999,999.99", ""});
        listing.AddColumn({"Fecha", "D", 8, 0, "", "C"});
        listing.AddColumn({"Notas", "M", 30, 0, "", ""});
        // The "\r\n" is expected to reach the cell as a single "\n".
        listing.AddRow({Value("A-1"), Value(1234.5), Value(makeDate(2024, 3, 9)), Value("línea uno\r\nlínea dos"_ansi)});
        listing.AddRow({Value("B-22"), Value(-7.25), Value(Date{}), Value()});
        // "=1+1" has to stay a text cell, type "s", and never become a formula.
        listing.AddRow({Value("=1+1"), Value(0.0), Value(), Value("\"citado\"")});
        listing.AddTotal("Totales", {Value(), Value(1227.25), Value(), Value()});
        listing.End();
        return listing.cSheetFile();
    }

    SpreadsheetOpener previousOpener;
    StopBoxHandler previousBox;
    std::vector<std::string> opened;
    std::vector<std::string> boxes;
    bool openerAnswer = true;
};

TEST_F(ListingSheet, TitleHeadingsAndRowsSitWhereTheLegendLeavesThem)
{
    struct Case
    {
        std::string legend;
        QString headingRow, firstRow, secondRow, textRow, totalLabelRow, totalRow;
    };
    // Without a legend the headings sit in row 3 and the data starts in row 5; a legend takes row
    // 3, so every later row moves down by 2.
    for (const Case &c : {Case{"", "3", "5", "6", "7", "8", "9"}, Case{"Solo tiendas abiertas", "5", "7", "8", "9", "10", "11"}}) {
        SCOPED_TRACE(c.legend);
        const std::string file = writeListing(c.legend);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.back(), file);
        const QJsonObject book = readWorkbook(file);
        ASSERT_FALSE(book.isEmpty());

        EXPECT_EQ(book["sheets"].toArray()[0].toObject()["name"].toString(), QString::fromUtf8("Ventas por artículo - tienda 20"));
        const QJsonObject title = sheetCell(book, 0, "A1");
        EXPECT_EQ(title["value"].toString(), QString::fromUtf8("Ventas por artículo / tienda: 2024"));
        EXPECT_TRUE(title["bold"].toBool());
        EXPECT_EQ(title["size"].toDouble(), 12);
        if (!c.legend.empty()) {
            EXPECT_EQ(sheetCell(book, 0, "A3")["value"].toString(), QString::fromStdString(c.legend));
            EXPECT_EQ(sheetCell(book, 0, "A3")["size"].toDouble(), 8);
        }

        // Column A is a narrow margin, so the first listing column is B and the amount is C.
        const QJsonObject heading = sheetCell(book, 0, "C" + c.headingRow);
        EXPECT_EQ(heading["value"].toString(), "Importe neto");
        EXPECT_EQ(heading["fill"].toString(), "FFC0C0C0");
        EXPECT_TRUE(heading["bold"].toBool());
        EXPECT_EQ(heading["size"].toDouble(), 8);
        EXPECT_EQ(sheetCell(book, 0, "B" + c.headingRow)["value"].toString(), QString::fromUtf8("Código"));

        EXPECT_EQ(sheetCell(book, 0, "B" + c.firstRow)["value"].toString(), "A-1");
        const QJsonObject amount = sheetCell(book, 0, "C" + c.firstRow);
        EXPECT_EQ(amount["type"].toString(), "n");
        EXPECT_EQ(amount["value"].toString(), "1234.5");
        EXPECT_EQ(amount["format"].toString(), "#,##0.00;-#,##0.00;#");
        const QJsonObject date = sheetCell(book, 0, "D" + c.firstRow);
        EXPECT_EQ(date["value"].toString(), "2024-03-09 00:00:00");
        EXPECT_EQ(date["format"].toString(), "dd-mm-yyyy");
        EXPECT_EQ(sheetCell(book, 0, "E" + c.firstRow)["value"].toString(), QString::fromUtf8("línea uno\nlínea dos"));
        EXPECT_EQ(sheetCell(book, 0, "C" + c.secondRow)["value"].toString(), "-7.25");
        EXPECT_TRUE(sheetCell(book, 0, "D" + c.secondRow).isEmpty()) << "an empty date leaves the cell empty";

        const QJsonObject formulaLike = sheetCell(book, 0, "B" + c.textRow);
        EXPECT_EQ(formulaLike["value"].toString(), "=1+1");
        EXPECT_EQ(formulaLike["type"].toString(), "s");
        EXPECT_EQ(sheetCell(book, 0, "E" + c.textRow)["value"].toString(), "\"citado\"");

        EXPECT_EQ(sheetCell(book, 0, "B" + c.totalLabelRow)["value"].toString(), "Totales");
        EXPECT_EQ(sheetCell(book, 0, "C" + c.totalRow)["value"].toString(), "1227.25");

        EXPECT_LT(columnWidth(book, 0, "A"), 1.0) << "the margin column is narrow";
        // The Notas memo is 30 wide, and one and a half times that is 45.
        EXPECT_NEAR(columnWidth(book, 0, "E"), 45, 1) << "a multi-line column keeps one and a half times its width";
        EXPECT_GE(columnWidth(book, 0, "C"), 8) << "the amounts and the heading's longest word fit";
        EXPECT_LE(columnWidth(book, 0, "C"), 14);
        EXPECT_GE(columnWidth(book, 0, "D"), 10);
        EXPECT_TRUE(boxes.empty());
        // The file is deleted and the record cleared so that the next case again finds exactly one
        // opened file.
        QFile::remove(QString::fromStdString(file));
        opened.clear();
    }
}

TEST_F(ListingSheet, TheFileIsPrivateAndAFailedOpeningIsSaid)
{
    // The opener now reports failure, which must bring up exactly one message box.
    openerAnswer = false;
    const std::string file = writeListing("");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Masking with 0077 keeps the group and other permission bits, and all of them must be off.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "nobody else reads the listing";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No se puede abrir Excel");
}

TEST(SheetFormats, PicturesBecomeTheFileFormatsOwnNumberFormats)
{
    struct Case
    {
        std::string type;
        int decimals;
        std::string picture;
        std::string format;
    };
    // "@Z" and "@EZ" add the third section "#" so that zeros are blank, but "9999Z", having no
    // "@", does not; a % picture without "@" gets no negative section, and "@!" on text gives the
    // text format "@".
    for (const Case &c : {Case{"N", 2, "@E 999,999.99", "#,##0.00;-#,##0.00"}, Case{"N", 0, "@EZ 999,999", "#,##0;-#,##0;#"},
                          Case{"N", 3, "", "#,##0.000;-#,##0.000"}, Case{"%", 1, "@Z 99.9", "#,##0.0%;-#,##0.0%;#"},
                          Case{"%", 2, "99.99", "#,##0.00%"}, Case{"D", 0, "", "dd-mm-yyyy"}, Case{"C", 0, "@!", "@"},
                          Case{"N", 0, "9999Z", "#,##0;-#,##0"}}) {
        EXPECT_EQ(sheetNumberFormat(c.type, c.decimals, c.picture), c.format) << c.type << " " << c.picture;
    }
}

TEST(SheetFormats, TitlesMadeFitToNameASheet)
{
    struct Case
    {
        std::string title, name;
    };
    // Forbidden characters are dropped or turned into "-", blanks and quotes at either end are
    // trimmed, and names are cut to 31 characters.
    for (const Case &c : {Case{"Ventas 1/2: resumen", "Ventas 1-2 resumen"},
                          Case{"Listado de existencias por tienda y fecha", "Listado de existencias por tien"},
                          Case{"Precios [netos]*?\\   ", "Precios netos"}, Case{"'Citado'", "Citado"}}) {
        EXPECT_EQ(sheetName(c.title), c.name);
    }
    // Columns count from 1 with letters as digits and no zero: 27 is "AA", and 702 = 26 × 26 + 26
    // is "ZZ".
    EXPECT_EQ(CCOL2LETRA(1), "A");
    EXPECT_EQ(CCOL2LETRA(26), "Z");
    EXPECT_EQ(CCOL2LETRA(27), "AA");
    EXPECT_EQ(CCOL2LETRA(52), "AZ");
    EXPECT_EQ(CCOL2LETRA(53), "BA");
    EXPECT_EQ(CCOL2LETRA(702), "ZZ");
}

TEST_F(ListingSheet, SectionsBecomeSheetsWithNamesOfTheirOwn)
{
    std::optional<bool> excel = true;
    std::string printer;
    TListado listing("Stock", excel, printer, false);
    listing.AddColumn({"A", "C", 5, 0, "", ""});
    listing.AddRow({Value("x")});
    // A second section with the same title becomes a second sheet named "Stock(2)", since "Stock"
    // is already taken.
    listing.NewPage("Stock");
    listing.AddColumn({"B", "N", 5, 0, "99999", ""});
    listing.AddRow({Value(5.0)});
    listing.End();
    const QJsonObject book = readWorkbook(listing.cSheetFile());
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Stock");
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Stock(2)");
    // The first sheet stays the active one.
    EXPECT_EQ(book["active"].toString(), "Stock");
    // With no legend, the data of the new sheet starts in row 5, as it does on the first sheet.
    EXPECT_EQ(sheetCell(book, 1, "B5")["value"].toString(), "5");
}

TEST_F(ListingSheet, AListingRunFillsTheSheetWithGroupsAndTotals)
{
    // A factory with no path, so the listing run writes a spreadsheet and hands it to the
    // fixture's opener.
    const ListingWriterFactory previous = setListingWriterFactory(
        [](const std::string &title, std::optional<bool> &excel, std::string &printer, bool dialog) -> std::unique_ptr<ListingWriter> {
            return std::make_unique<TListado>(title, excel, printer, dialog);
        });
    QZListado listing("VENTAS");
    listing.Titulo = "Ventas";
    // The "#" is replaced by the number of rows: three here, giving "Lineas: 3".
    listing.Totales = "Lineas: #";
    QZListadoColumna shop{"Tienda", ":Tienda", "C", 6, 0, "", "L", false, "", false, "", ""};
    QZListadoColumna amount{"Importe", ":Importe", "N", 0, 0, "@E 999,999.99", "R", false, "", true, "", ""};
    listing.aColumnas = {shop, amount};
    // Groups by shop, titling each group with "Tienda " plus the code and labelling its total
    // "Subtotal".
    listing.aGrupos = {QZListadoGrupo{":Tienda", "'Tienda '+:Tienda", false, "Subtotal"}};
    listing.oDataset = std::make_shared<ArrayDataset>(
        std::vector<ListingField>{{"Tienda", "", "Tienda", 'C', 6, 0, 6, 0}, {"Importe", "", "Importe", 'N', 12, 2, 12, 2}},
        Rows{{Value("T1"), Value(10.5)}, {Value("T1"), Value(4.5)}, {Value("T2"), Value(100.0)}});
    listing.Print(true, "", false);
    setListingWriterFactory(previous);
    ASSERT_EQ(opened.size(), 1u);
    const QJsonObject book = readWorkbook(opened[0]);
    std::vector<std::string> columnB;
    // Pairs columns B and C of rows 5 to 14 as "B|C", so that blank rows, group titles and totals
    // all show in order.
    for (int r = 5; r <= 14; ++r)
        columnB.push_back(sheetCell(book, 0, "B" + QString::number(r))["value"].toString().toStdString() + "|" +
                          sheetCell(book, 0, "C" + QString::number(r))["value"].toString().toStdString());
    // T1's subtotal is 10.5 + 4.5 = 15 on the line after its label; the count line follows T2's
    // row, and the grand total 10.5 + 4.5 + 100 = 115 is checked in C15.
    EXPECT_EQ(columnB, (std::vector<std::string>{"|", "Tienda T1|", "T1|10.5", "T1|4.5", "Subtotal|", "|15", "|", "Tienda T2|",
                                                 "T2|100", "Lineas: 3|"}));
    EXPECT_EQ(sheetCell(book, 0, "C15")["value"].toString(), "115");
}

}  // namespace
