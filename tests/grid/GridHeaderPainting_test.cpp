// Pixels of the header and footer: the line bands of several title and footer lines,
// a right-aligned footer caption, a pressed cell's shift and the option button.
#include "GridPaintingFixture.h"
#include "grid/GridHeaderPainter.h"
#include "kit/Colour.h"

#include <gtest/gtest.h>

#include <QStyle>

namespace {

// A classic-look grid with list titles and footers.
void classicGrid(PaintedGrid &painted, const Value &title, const Value &footer)
{
    // Both bands are 21 pixels high. The first column is 120 wide and carries the given title and
    // footer. The second is 90 wide, right-aligned, and formats through "@E 9,999.99", so 1234.5
    // shows as 1.234,50.
    TEditBrowse &grid = *painted.grid;
    grid.nHeaderStyle = GridModel::hsCLASSIC;
    grid.nHeaderHeight = 21;
    grid.nFooterHeight = 21;
    grid.AddCol(Value(1), "", title, 120);
    grid.AddCol(Value(2), "@E 9,999.99", Value("Importe"), 90, XEditBrwCol::taRIGHT);
    grid.aColumns[0]->cFooter = footer;
    grid.SetData(sampleRows(5));
    grid.Create();
}

TEST(GridHeaderPainting, ThreeTitleLinesInSevenPixelBandsTwoFooterLinesInTenAndEleven)
{
    PaintedGrid painted;
    classicGrid(painted, Value(List{Value("a"), Value("b"), Value("c")}), Value(List{Value("x"), Value("y")}));
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const GridBands bands = painted.grid->bands();
    const int x = bands.header.left + 110;  // right part of the first column, away from the text
    const QColor light = QColor(painted.grid->palette().color(QPalette::Light).rgb());
    // A classic button per line: its light top edge on the band's first row.
    for (int line : {0, 7, 14})
        EXPECT_EQ(image.pixelColor(x, bands.header.top + line), light) << line;
    // The rows inside each band must not match the light edge: 1 and 6 in the first, 8 and 13 in
    // the second, 15 and 20 in the third. So 21 pixels split into three bands of 7.
    for (int row : {1, 6, 8, 13, 15, 20})
        EXPECT_NE(image.pixelColor(x, bands.header.top + row), light) << row;
    // The footer: a flat edge closes each line band, 10 and 11 pixels high.
    const QColor shadow = QColor(painted.grid->palette().color(QPalette::Mid).rgb());
    // Edges at offsets 0, 9 and 20 bound a first band of rows 0 to 9 and a second of rows 10 to
    // 20. The odd pixel of 21 goes to the second line.
    const int f = bands.footer.top;
    EXPECT_EQ(image.pixelColor(x, f), shadow);
    EXPECT_EQ(image.pixelColor(x, f + 9), shadow);
    EXPECT_EQ(image.pixelColor(x, f + 20), shadow);
    for (int row : {1, 8, 10, 12, 19})
        EXPECT_NE(image.pixelColor(x, f + row), shadow) << row;
}

TEST(GridHeaderPainting, RightAlignedCaptionsCentredInTheHeaderEndingSixPixelsFromTheEdgeInTheFooter)
{
    PaintedGrid painted;
    classicGrid(painted, Value("Nombre"), Value("x"));
    painted.grid->aColumns[1]->cFooter = Value(1234.5);  // a number through the column's picture
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const GridBands bands = painted.grid->bands();
    // The second column's cell starts after the first column's 120 pixels and spans 90. The probe
    // areas keep 2 pixels off the cell's edges so its borders never count as ink.
    const int cellLeft = bands.footer.left + 120, cellRight = cellLeft + 90;
    const QRect footerInk = inkBox(image, QRect(cellLeft + 2, bands.footer.top + 2, 86, 17));
    ASSERT_FALSE(footerInk.isEmpty());
    // cellRight is one past the cell's last pixel, so a right() of cellRight - 7 leaves six clear
    // pixels. The range of three allows for the glyphs' side bearings.
    EXPECT_LE(footerInk.right(), cellRight - 7);
    EXPECT_GE(footerInk.right(), cellRight - 9);
    const QFontMetrics metrics(painted.grid->headerFont());
    // The ink width is compared with the header font's advance of the formatted text. The footer
    // is drawn in the header font, after passing through the column's picture.
    EXPECT_NEAR(footerInk.width(), metrics.horizontalAdvance("1.234,50"), 3);
    const QRect headerInk = inkBox(image, QRect(cellLeft + 2, bands.header.top + 2, 86, 17));
    ASSERT_FALSE(headerInk.isEmpty());
    // The centre is taken as if the cell were one pixel narrower, e.g. cells from 120 to 210 give
    // 164. The caption's ink must centre there within 2 pixels.
    const int centre = (cellLeft + cellRight - 2) / 2;
    EXPECT_NEAR((headerInk.left() + headerInk.right()) / 2, centre, 2);
}

TEST(GridHeaderPainting, APressedHeaderCellShowsItsCaptionOnePixelLowerAndRight)
{
    // The same grid is painted twice, first released and then pressed, and the caption's ink box
    // is kept from each.
    QRect ink[2];
    for (int pressed = 0; pressed < 2; ++pressed) {
        PaintedGrid painted;
        classicGrid(painted, Value("Nombre"), Value());
        if (pressed) {
            // Index 1 is the first column, whose caption the probe area covers. It is marked both
            // hot and pressed.
            painted.grid->nColHot = 1;
            painted.grid->nColPressed = 1;
        }
        ASSERT_TRUE(painted.show());
        const GridBands bands = painted.grid->bands();
        ink[pressed] = inkBox(painted.image(), QRect(bands.header.left + 3, bands.header.top + 3, 110, 15));
        ASSERT_FALSE(ink[pressed].isEmpty());
    }
    // The pressed box must be the released box moved exactly one pixel right and down, with the
    // same size.
    EXPECT_EQ(ink[1], ink[0].translated(1, 1));
}

TEST(GridHeaderPainting, WithoutColumnsTheHeaderIsOneEmptyBandBesideTheOptionButton)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    grid.nHeaderStyle = GridModel::hsCLASSIC;
    grid.lOptionButton = true;
    // With an empty list and no columns, the header holds only the background and the option
    // button.
    grid.SetData(std::make_shared<List>());
    grid.Create();
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const GridBands bands = grid.bands();
    const QColor face(grid.palette().color(QPalette::Button).rgb());
    const QColor shadow(grid.palette().color(QPalette::Mid).rgb());
    // The three probes run from near the band's left edge to just left of the option button. Each
    // must show the button face at mid height.
    for (int x : {bands.header.left + 5, bands.header.left + 150, bands.header.right - 40})
        EXPECT_EQ(image.pixelColor(x, bands.header.top + 10), face) << x;
    // The option button's triangle pointing down, centred on its face.
    const int width = optionButtonWidth(grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid));
    // cx is the middle of the button's pixels, from right - width + 1 to right. For width 18 and
    // right 359 that is (342 + 359) / 2 = 350.
    const int cx = (bands.header.right - width + 1 + bands.header.right) / 2;
    const int ym = bands.header.top + grid.nHeaderHeight / 2;
    // The shadow covers the centre and the row two above, but not the row three below: a downward
    // point ends above that row.
    EXPECT_EQ(image.pixelColor(cx, ym), shadow);
    EXPECT_EQ(image.pixelColor(cx, ym - 2), shadow);
    EXPECT_NE(image.pixelColor(cx, ym + 3), shadow);
}

TEST(GridHeaderPainting, OptionButtonWidthIsTheScrollBarsAtLeastEighteen)
{
    // A width below 18 is raised to 18; from 18 up, the scroll bar extent is used as it is.
    EXPECT_EQ(optionButtonWidth(17), 18);
    EXPECT_EQ(optionButtonWidth(18), 18);
    EXPECT_EQ(optionButtonWidth(20), 20);
}

TEST(GridHeaderPainting, FooterRecordsOfTextsListsAndNumbers)
{
    XEditBrwCol column;
    column.cPicture = "@E 9,999.99";
    // Each case gives a footer value, the text lines expected from it, and whether the record
    // marks it as a list.
    struct Case { Value footer; std::vector<std::string> lines; bool isList; };
    const Case cases[] = {
        {Value("Total"), {"Total"}, false},
        {Value(List{Value("Suma"), Value("Media")}), {"Suma", "Media"}, true},
        {Value(List{Value(3), Value("b")}), {"", "b"}, true},  // an element that is not a text shows nothing
        {Value(1234.5), {"1.234,50"}, false},
        {Value(), {}, false},
    };
    for (const Case &c : cases) {
        column.cFooter = c.footer;
        // false asks for the footer's record; the check at the end passes true to read the title
        // instead.
        const HeaderColumn record = headerColumnOf(column, false);
        EXPECT_EQ(record.lines, c.lines) << c.footer.typeLetter();
        EXPECT_EQ(record.isList, c.isList);
    }
    // A title of ten lines gives a record of eight, so lines past the eighth are dropped.
    column.cTitle = Value(List(std::vector<Value>(10, Value("t"))));
    EXPECT_EQ(headerColumnOf(column, true).lines.size(), 8u);
}

}  // namespace
