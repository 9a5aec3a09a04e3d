// The selection, save-as and editor dialogs of listing definitions.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "forms/TListViewSimple.h"
#include "kit/Pictures.h"
#include "grid/GridDrawing.h"
#include "grid/core/CellDisplayText.h"
#include "listings/ArrayDataset.h"
#include "listings/ListingDefinition.h"
#include "listings/QZListado.h"
#include "listings/desktop/ExpressionPane.h"
#include "listings/desktop/Imprimir.h"
#include "listings/desktop/ListingFiles.h"
#include "listings/desktop/QZListadoCampos.h"
#include "listings/desktop/QZListadoEdit.h"
#include "listings/desktop/QZListadoEditCol.h"
#include "listings/desktop/QZListadoEditGrupo.h"
#include "listings/desktop/QZListadoSaveAs.h"
#include "listings/desktop/QZListadoSelect.h"
#include "tests/listings/RecordingWriter.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/HangGuard.h"
#include "tests/support/PlantedFiles.h"
#include "tests/support/WhenShown.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

// Drives the dialogs that choose, save, edit and print listing definitions against a listing named
// "Articulos" over a small in-memory article dataset. Definitions are kept in the test's own
// folder. The fixture swaps the static QZListadoSelect::askYesNo hook for a recorder that logs
// each question and answers from a queue, so tests can script the confirmations. Tests also swap
// the save-as, field-chooser and writer-factory hooks, and most put back the previous hook before
// they end. Some tests write definition files with writeCopy and then read back what the dialogs
// list, load or save; others check what the editors' grids show.
std::shared_ptr<ArrayDataset> articles()
{
    std::vector<ListingField> fields{{"Familia", "Articulos", "Articulos.Familia", 'C', 4, 0, 4, 0},
                                     {"Codigo", "Articulos", "Articulos.Codigo", 'C', 13, 0, 13, 0},
                                     {"Nombre", "Articulos", "Articulos.Nombre", 'C', 40, 0, 40, 0},
                                     {"Stock", "Articulos", "Articulos.Stock", 'N', 12, 2, 12, 2},
                                     {"PVP", "Articulos", "Articulos.PVP", 'N', 12, 2, 12, 2},
                                     {"Notas", "Articulos", "Articulos.Notas", 'C', 10, 0, 65535, 0}};
    // Two rows share the family MES and one is SIL, and the code A1 occurs once, which the
    // printing test counts as the single "ROW A1" line.
    Rows rows{{Value("MES"), Value("A1"), Value("Mesa de roble"), Value(3.0), Value(120.0), Value("")},
              {Value("MES"), Value("A2"), Value("Mesa auxiliar"), Value(1.0), Value(45.5), Value("")},
              {Value("SIL"), Value("B1"), Value("Silla"), Value(12.0), Value(30.0), Value("")}};
    return std::make_shared<ArrayDataset>(fields, rows);
}

// Writes a minimal definition file with the given description, title "T", and no groups or
// columns, in the same Latin-1 and CRLF layout the listing files use. Descriptions are passed as
// ANSI bytes, so accented text goes to disk unconverted.
void writeCopy(const std::string &folder, const std::string &name, const std::string &description)
{
    // The folder may not exist yet, for example the program folder's "Lst" in the first test.
    QDir().mkpath(QString::fromStdString(folder));
    QFile file(QString::fromStdString(folder + "/" + name));
    // A failed open records a fatal failure and returns from this helper only; the calling test
    // goes on and then fails on what it reads.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Listado>\r\n   <Descripcion>" + description +
                "</Descripcion>\r\n   <Titulo>T</Titulo>\r\n   <Totales>Totales</Totales>\r\n   <Grupos/>\r\n"
                "   <Columnas/>\r\n</Listado>\r\n")
                   .c_str());
}

// Fixture for every ListingDialogs test. askYesNo is static, so it is replaced in SetUp and
// restored in TearDown; without that, one test's scripted answers would leak into the next.
class ListingDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        listing.SetDir(folder.file("Lst"));
        QDir().mkpath(QString::fromStdString(folder.file("Copias")));
        // After this call, cDir() is the "Copias" folder, where the tests put their own copies.
        // The program folder's "Lst" is written to through folder.file("Lst").
        listing.SetDir(folder.file("Copias"));
        listing.oDataset = articles();
        previousAsk = QZListadoSelect::askYesNo;
        // Each question is recorded in the order asked before it is answered, so tests can check
        // both the wording and how many were asked.
        QZListadoSelect::askYesNo = [this](QWidget *, const std::string &question) {
            questions.push_back(question);
            if (answers.empty())
                return false;
            // Answers are taken from the front, so {true, false} means yes to the first question
            // and no to the second.
            const bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
    void TearDown() override { QZListadoSelect::askYesNo = previousAsk; }

    OwnProgramFolder folder;
    QZListado listing{"Articulos"};
    // Holds the hook found at SetUp so TearDown can put it back.
    std::function<bool(QWidget *, const std::string &)> previousAsk;
    std::vector<std::string> questions;
    std::vector<bool> answers;  // given in turn; "No" once they run out
};

// A cell of an editor grid (rows and columns from 1) as the grid draws it.
CellDrawing shownCell(TransposedGrid *grid, int row, int column)
{
    // The text is formatted through the column's picture first. The column's OnDrawCell, when set,
    // may then replace both text and alignment. For example, the raw cell "N10, 2" is shown as
    // "10, 2".
    XEditBrwCol &gridColumn = *grid->Column(column);
    CellDrawing drawing;
    drawing.cText = cellDisplayText(grid->CellValue(ViewPos(row), column), gridColumn.cPicture);
    drawing.nRow = DataIndex(row);
    drawing.nAlignment = gridColumn.nAlignment;
    if (gridColumn.OnDrawCell)
        gridColumn.OnDrawCell(gridColumn, drawing);
    return drawing;
}

QString shownText(TransposedGrid *grid, int row, int column)
{
    // The drawn text is ANSI bytes; converting it to UTF-8 lets tests compare it with
    // QString::fromUtf8("Sí").
    return QString::fromStdString(ansiToUtf8(shownCell(grid, row, column).cText));
}

QAction *menuEntry(QMenu *menu, const QString &text)
{
    // Returns the first action whose text matches exactly, or nullptr, so callers assert non-null
    // before using it.
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST_F(ListingDialogs, OwnCopiesComeFirstThenTheBuiltInOnes)
{
    // Own copies match the family name whatever the case of the name and extension. CLIENTES is
    // another family and is left out. The program folder's ARTICULOS_0001 has the same name as an
    // own copy, so "Repetida" is not listed; the built-in definition comes last.
    writeCopy(listing.cDir(), "ARTICULOS_0001.qzlst", "Mi copia de artículos"_ansi);
    writeCopy(listing.cDir(), "articulos_0002.QZLST", "Otra copia");
    writeCopy(listing.cDir(), "CLIENTES_0001.qzlst", "De otra familia");
    writeCopy(folder.file("Lst"), "ARTICULOS_0007.qzlst", "En la carpeta del programa");
    writeCopy(folder.file("Lst"), "ARTICULOS_0001.qzlst", "Repetida");
    QZListadoSelect dialog(listing);
    std::vector<std::string> names;
    for (const ListingItem &item : dialog.items())
        names.push_back(item.name + "|" + item.description);
    EXPECT_EQ(names, (std::vector<std::string>{"ARTICULOS_0001.qzlst|Mi copia de artículos"_ansi, "articulos_0002.QZLST|Otra copia",
                                               "ARTICULOS_0007.qzlst|En la carpeta del programa",
                                               "Articulos_0001|Listado de artículos por familia"_ansi}));
    // The first entry starts current, so OK is enabled without any click.
    EXPECT_EQ(dialog.oListados->currentItem(), dialog.oListados->topLevelItem(0));
    EXPECT_TRUE(dialog.oBtnOk->isEnabled());

    // The built-in entry is chosen by its name with no extension. Accepting it loads the built-in
    // definition, with its five columns.
    dialog.selectByName("Articulos_0001");
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(listing.cFile, "Articulos_0001");
    EXPECT_EQ(listing.aColumnas.size(), 5u);
}

TEST_F(ListingDialogs, PlantedFilesNeitherBlockNorFillTheChoice)
{
    writeCopy(listing.cDir(), "Articulos_0001.qzlst", "Propia");
    // plantFiles puts files into the copies folder under names of this family, built from the
    // given pattern and sized against longestDefinitionFile. A description reader that hung or
    // failed on one of them would show up here.
    const std::vector<PlantedFile> planted = plantFiles(
        listing.cDir(), "Articulos_%s.qzlst", longestDefinitionFile,
        "<?xml version=\"1.0\"?>\r\n<Listado><Descripcion>Grande</Descripcion>%pad</Listado>\r\n");
    for (const PlantedFile &file : planted)
        endsAtOnce(file.kind, [&] { EXPECT_EQ(LSTGETDESCRI(listing.cDir() + "/" + file.name), "") << file.kind; });
    std::vector<ListingItem> items;
    endsAtOnce("the list of definitions", [&] { items = listingItems(listing); });
    ASSERT_FALSE(items.empty());
    // The planted files do not push the real copy from first place.
    EXPECT_EQ(items[0].name, "Articulos_0001.qzlst");
    EXPECT_EQ(items[0].description, "Propia");
}

// A click on empty space below the last item keeps the item the user sees highlighted, and
// that is the one "Aceptar" opens; in the selection dialog and in the field picker alike.
TEST_F(ListingDialogs, AClickBelowTheLastItemKeepsTheChosenOne)
{
    writeCopy(listing.cDir(), "ARTICULOS_0001.qzlst", "Mi copia de artículos"_ansi);
    QZListadoSelect dialog(listing);
    QZListadoCampos picker(listing);
    // The same clicks run on the selection list and the field picker, and each dialog's picture is
    // saved under its own name.
    const struct { QDialog *dialog; TListViewSimple *list; const char *picture; } cases[] = {
        {&dialog, dialog.oListados, "listing_select.png"},
        {&picker, picker.oCampos, "field_picker.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        c.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog));
        QTreeWidgetItem *second = c.list->topLevelItem(1);
        // A click on the centre of the second item makes it current.
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, c.list->visualItemRect(second).center());
        ASSERT_EQ(c.list->currentItem(), second);
        const QRect last = c.list->visualItemRect(c.list->topLevelItem(c.list->topLevelItemCount() - 1));
        // Forty pixels below the bottom of the last item lands on empty viewport space, which must
        // not clear the selection.
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 40));
        EXPECT_EQ(c.list->currentItem(), second);
        EXPECT_TRUE(second->isSelected());
        c.dialog->grab().save(QString(TEST_BINARY_DIR "/") + c.picture);
    }
    // In the selection list, the second item is the built-in Articulos_0001, which follows the own
    // copy. In the picker, the second field is Codigo. These are what the two OK clicks return.
    dialog.BtnOkClick();
    EXPECT_EQ(listing.cFile, "Articulos_0001");
    picker.BtnOkClick();
    EXPECT_EQ(picker.cField, "Articulos.Codigo");
}

TEST_F(ListingDialogs, DialogButtonsCarryTheirNamedPictures)
{
    QZListadoSelect select(listing);
    QZListadoSaveAs saveAs(listing);
    QZListadoEdit editor(listing);
    // The 5 passed here and to the group dialog is the same count the other editor tests pass.
    QZListadoEditCol column(listing, 5);
    QZListadoEditGrupo group(listing, 5);
    TImprimir print;
    const struct { QAbstractButton *button; const char *picture; } cases[] = {
        {select.oBtnOk, "BMP_OK16"},      {select.oBtnCancel, "BMP_CANCEL16"},
        {saveAs.oBtnOk, "BMP_OK16"},      {saveAs.oBtnCancel, "BMP_CANCEL16"},
        {editor.oBtnSave, "BMP_OK16"},    {editor.oBtnSaveAs, "BMP_COPY"},   {editor.oBtnCancel, "BMP_CANCEL16"},
        {editor.oBtnAdd1, "BMP_INSERT"},  {editor.oBtnDel1, "BMP_DELETE"},   {editor.oBtnEdit1, "BMP_EDIT"},
        {editor.oBtnAdd2, "BMP_INSERT"},  {editor.oBtnDel2, "BMP_DELETE"},   {editor.oBtnEdit2, "BMP_EDIT"},
        {column.oContenidoBtn, "EditBuscar"}, {group.oExpresionBtn, "EditBuscar"},
        {print.oBtnOk, "BMP_OK16"},       {print.oBtnCancel, "BMP_CANCEL16"}, {print.oBtnConfig, "BMP_PRINTER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->toolTip().toStdString() + " " + c.button->text().toStdString() + " " + c.picture);
        const QImage expected = picture(c.picture).toImage();
        ASSERT_FALSE(expected.isNull());
        // The icon is drawn at the picture's size and converted to the picture's format, so the
        // images are compared pixel for pixel.
        EXPECT_EQ(c.button->icon().pixmap(expected.size()).toImage().convertToFormat(expected.format()), expected);
        // Buttons with pictures must not also carry text symbols such as "+", "-" or "...".
        EXPECT_FALSE(c.button->text() == "+" || c.button->text() == "-" || c.button->text() == "...");
    }
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.grab().save(TEST_BINARY_DIR "/listing_editor.png");
    print.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&print));
    print.grab().save(TEST_BINARY_DIR "/print_dialog_pictures.png");
}

TEST_F(ListingDialogs, OnlyOwnCopiesCanBeDeletedAndOnlyAfterTwoYeses)
{
    writeCopy(listing.cDir(), "ARTICULOS_0003.qzlst", "Copia");
    const QString copy = QString::fromStdString(listing.cDir() + "/ARTICULOS_0003.qzlst");
    QZListadoSelect dialog(listing);
    dialog.selectByName("Articulos_0001");
    std::unique_ptr<QMenu> menu(dialog.contextMenu());
    ASSERT_NE(menuEntry(menu.get(), "Eliminar el formato"), nullptr);
    // Built-in definitions cannot be deleted, so neither the menu entry nor Ctrl+Delete asks
    // anything.
    EXPECT_FALSE(menuEntry(menu.get(), "Eliminar el formato")->isEnabled()) << "a built-in definition";
    QTest::keyClick(dialog.oListados, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(questions.empty());

    dialog.selectByName("ARTICULOS_0003.qzlst");
    menu.reset(dialog.contextMenu());
    EXPECT_TRUE(menuEntry(menu.get(), "Eliminar el formato")->isEnabled());
    // The answer queue is empty, so the first question gets "No" and the second is never asked.
    QTest::keyClick(dialog.oListados, Qt::Key_Delete, Qt::ControlModifier);  // "No" to the first question
    EXPECT_EQ(questions, (std::vector<std::string>{"¿ Desea eliminar este formato de listado ?"_ansi}));
    EXPECT_TRUE(QFile::exists(copy));

    questions.clear();
    answers = {true};
    // A single yes reaches the second question, which gets the default "No", and the file is kept.
    dialog.Delete();  // yes, then "No" to the second
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], "¿ Está completamente seguro ?"_ansi);
    EXPECT_TRUE(QFile::exists(copy));

    // Only two yeses in a row delete the copy. The list then holds just the built-in definition.
    answers = {true, true};
    dialog.Delete();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(dialog.items().size(), 1u);
}

TEST_F(ListingDialogs, AFamilyWithoutDefinitionsOffersOnlyANewOne)
{
    // A family with no files and no built-in definition.
    QZListado empty("SINFORMATOS");
    empty.SetDir(listing.cDir());
    QZListadoSelect dialog(empty);
    EXPECT_EQ(dialog.oListados->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.oBtnOk->isEnabled());
    std::unique_ptr<QMenu> menu(dialog.contextMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Crear un nuevo formato");
}

TEST_F(ListingDialogs, OptionsTravelBackOnlyOnAccept)
{
    // The fields after the text are the checked state and whether the box can be changed. The
    // third option is unchecked and its box is disabled.
    listing.aOpciones = {{"Solo con existencias", false, true}, {"Incluir bajas", true, true}, {"Agrupar por tienda", false, false}};
    {
        QZListadoSelect dialog(listing);
        ASSERT_EQ(dialog.aCheckBoxes.size(), 3u);
        // The boxes are evenly spaced: the gap between the first and second equals the gap between
        // the second and third.
        EXPECT_EQ(dialog.aCheckBoxes[1]->y() - dialog.aCheckBoxes[0]->y(), dialog.aCheckBoxes[2]->y() - dialog.aCheckBoxes[1]->y());
        EXPECT_FALSE(dialog.aCheckBoxes[2]->isEnabled());
        EXPECT_TRUE(dialog.aCheckBoxes[1]->isChecked());
        dialog.aCheckBoxes[0]->setChecked(true);
        // A rejected dialog leaves the options as they were, even with a box ticked.
        dialog.reject();
    }
    EXPECT_FALSE(listing.aOpciones[0].checked);
    QZListadoSelect dialog(listing);
    dialog.aCheckBoxes[0]->setChecked(true);
    dialog.aCheckBoxes[1]->setChecked(false);
    // Only accepting copies both boxes' states back into aOpciones.
    dialog.BtnOkClick();
    EXPECT_TRUE(listing.aOpciones[0].checked);
    EXPECT_FALSE(listing.aOpciones[1].checked);
}

TEST_F(ListingDialogs, SaveAsProposesTheNumberAfterTheHighestCopy)
{
    {
        QZListadoSaveAs dialog(listing);
        // With no copies yet, the proposed number is 0001.
        EXPECT_EQ(dialog.oArchivo->text(), "0001");
        EXPECT_TRUE(dialog.oBtnOk->isEnabled());
    }
    writeCopy(listing.cDir(), "ARTICULOS_0003.qzlst", "c");
    writeCopy(listing.cDir(), "ARTICULOS_0001.qzlst", "a");
    QZListadoSaveAs dialog(listing);
    EXPECT_EQ(dialog.oBasename->text(), "Articulos_");
    // With 0001 and 0003 on disk, the proposal is the highest plus one, 0004, not the free 0002.
    EXPECT_EQ(dialog.oArchivo->text(), "0004");
    struct Case
    {
        QString typed;
        bool accepted;
    };
    // The typed text counts as a number: "3" clashes with 0003 just as "0003" does. "0000" and
    // empty text are refused, and any free number up to 9999 is accepted.
    for (const Case &c : {Case{"0003", false}, Case{"3", false}, Case{"0002", true}, Case{"2", true}, Case{"0000", false},
                          Case{"", false}, Case{"9999", true}}) {
        dialog.oArchivo->setText(c.typed);
        // ArchivoExit is called directly because setText does not move focus away from the field.
        dialog.ArchivoExit();
        EXPECT_EQ(dialog.oBtnOk->isEnabled(), c.accepted) << c.typed.toStdString();
    }
    dialog.oArchivo->setText("2");
    // number() pads what was typed to four digits, so "2" becomes "0002".
    EXPECT_EQ(dialog.number(), "0002");
}

TEST_F(ListingDialogs, AGroupHeadingOfTwoLinesAndAYesColumnSurviveTheEditor)
{
    listing.Descripcion = "Existencias por familia";
    listing.Titulo = "Existencias";
    listing.Totales = "Lineas: #";
    QZListadoColumna note;
    note.Titulo = "Notas";
    note.Contenido = ":Articulos.Notas";
    note.Longitud = 20;
    note.Multilinea = true;
    note.Agrupar = "";
    QZListadoColumna stock;
    stock.Titulo = "Stock";
    stock.Contenido = ":Articulos.Stock";
    stock.Tipo = "N";
    stock.Longitud = 10;
    stock.Decimales = 2;
    stock.Formato = "@EZ 999,999.99";
    stock.Alineacion = "R";
    stock.Agrupar = "F";
    stock.Totalizar = true;
    stock.Suma = "#2*2";
    stock.Total = "#2/2";
    // The Notas column has an empty grouping, and the Stock column groups as "F" with totals. Each
    // shows as a distinct word in the editor.
    listing.aColumnas = {note, stock};
    QZListadoGrupo family;
    family.Expresion = ":Articulos.Familia";
    // The two-line heading holds a CRLF and a backslash. The editor cell must escape both, and the
    // saved file must keep them.
    family.Contenido = "'Familia: '+:Articulos.Familia\r\n'Con \\ barra'";
    family.Pagina = true;
    family.Totales = "Subtotal #";
    listing.aGrupos = {family};
    // An own copy's name, so Save is enabled and writes over that file.
    listing.cFile = "ARTICULOS_0005.qzlst";
    // A copy of the definition's values taken before the editor runs, to compare with the file
    // read back.
    const ListingDefinition before = listing;

    QZListadoEdit editor(listing);
    EXPECT_TRUE(editor.oBtnSave->isEnabled());
    // The columns grid is transposed: grid rows are column properties and grid columns are listing
    // columns. For example, row 6 of column 1 shows note's Multilinea as "Sí".
    EXPECT_EQ(shownText(editor.oColumnas, 6, 1), QString::fromUtf8("Sí"));
    EXPECT_EQ(shownText(editor.oColumnas, 7, 1), "No") << "an empty grouping";
    EXPECT_EQ(shownText(editor.oColumnas, 3, 2), "10, 2");
    EXPECT_EQ(shownText(editor.oColumnas, 5, 2), "Derecha");
    EXPECT_EQ(shownText(editor.oColumnas, 7, 2), "Final");
    EXPECT_EQ(shownText(editor.oColumnas, 8, 2), QString::fromUtf8("Sí"));
    EXPECT_EQ(editor.oColumnas->CellValue(ViewPos(3), 2).text(), "N10, 2") << "the type letter is kept in the cell";
    EXPECT_EQ(shownCell(editor.oColumnas, 3, 2).nAlignment, XEditBrwCol::taCENTER);
    EXPECT_EQ(shownCell(editor.oColumnas, 4, 2).nAlignment, XEditBrwCol::taLEFT);
    // The heading's CR and LF are shown as \r and \n, and its backslash is doubled, so the whole
    // heading fits one cell.
    EXPECT_EQ(shownText(editor.oGrupos, 2, 1), "'Familia: '+:Articulos.Familia\\r\\n'Con \\\\ barra'");
    EXPECT_EQ(shownCell(editor.oGrupos, 4, 1).nAlignment, XEditBrwCol::taCENTER);
    ASSERT_TRUE(editor.BtnSaveClick());

    // A fresh listing loads the saved file, so only what was written to disk is compared.
    QZListado reread("Articulos");
    reread.SetDir(listing.cDir());
    reread.Load("ARTICULOS_0005.qzlst");
    EXPECT_EQ(reread.Descripcion, before.Descripcion);
    EXPECT_EQ(reread.Totales, before.Totales);
    ASSERT_EQ(reread.aColumnas.size(), 2u);
    ASSERT_EQ(reread.aGrupos.size(), 1u);
    EXPECT_EQ(reread.aGrupos[0].Contenido, family.Contenido);
    EXPECT_TRUE(reread.aGrupos[0].Pagina);
    EXPECT_EQ(reread.aGrupos[0].Totales, family.Totales);
    EXPECT_TRUE(reread.aColumnas[0].Multilinea);
    const QZListadoColumna &back = reread.aColumnas[1];
    EXPECT_EQ(back.Tipo, "N");
    EXPECT_EQ(back.Longitud, 10);
    EXPECT_EQ(back.Decimales, 2);
    EXPECT_EQ(back.Formato, stock.Formato);
    EXPECT_EQ(back.Alineacion, "R");
    EXPECT_EQ(back.Agrupar, "F");
    EXPECT_TRUE(back.Totalizar);
    EXPECT_EQ(back.Suma, "#2*2");
    EXPECT_EQ(back.Total, "#2/2");
}

TEST_F(ListingDialogs, ABuiltInDefinitionIsSavedOnlyAsACopy)
{
    listing.Load("Articulos_0001");
    QZListadoEdit editor(listing);
    EXPECT_FALSE(editor.oBtnSave->isEnabled());
    // The window title names the loaded definition after a separator.
    EXPECT_NE(editor.windowTitle().toStdString().find("  -  Articulos_0001"), std::string::npos);
    EXPECT_EQ(QZListadoEdit::gridCells(*editor.oColumnas).size(), 5u);
    const auto previous = QZListado::saveAsDialog;
    // A save-as that returns no number stands for a cancelled dialog.
    QZListado::saveAsDialog = [](QZListado &) { return std::optional<std::string>(); };
    editor.BtnSaveAsClick();
    EXPECT_EQ(listing.cFile, "Articulos_0001") << "a cancelled save-as keeps the name";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(listing.cDir() + "/Articulos_0002.qzlst")));
    // Returns the next free number, here 0001 since the copies folder is empty. The copy is
    // therefore saved as Articulos_0001.qzlst, and the listing switches to that name.
    QZListado::saveAsDialog = [](QZListado &l) { return std::optional<std::string>(nextListingNumber(l)); };
    editor.BtnSaveAsClick();
    EXPECT_EQ(editor.result(), 1);
    EXPECT_EQ(listing.cFile, "Articulos_0001.qzlst");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(listing.cDir() + "/Articulos_0001.qzlst")));
    QZListado::saveAsDialog = previous;
}

TEST_F(ListingDialogs, ColumnsMoveWithinTheGridOnly)
{
    listing.Load("Articulos_0001");
    QZListadoEdit editor(listing);
    const auto contents = [&] {
        std::string all;
        for (const auto &cells : QZListadoEdit::gridCells(*editor.oColumnas))
            all += cells[0] + " ";
        return all;
    };
    const std::string start = contents();
    // Moves past either end of the five columns are ignored.
    editor.MoveColumn(editor.oColumnas, 1, 0);
    editor.MoveColumn(editor.oColumnas, 5, 6);
    EXPECT_EQ(contents(), start);
    editor.oColumnas->setCurrentItem(2);
    // Ctrl+Alt+Left swaps the current column with the one on its left, and the cursor follows the
    // moved column.
    QTest::keyClick(editor.oColumnas, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(contents(), ":Articulos.Nombre :Articulos.Codigo :Articulos.Stock :Articulos.PVP #3*#4 ");
    EXPECT_EQ(editor.oColumnas->currentItem(), 1);
    QTest::keyClick(editor.oColumnas, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(editor.oColumnas->currentItem(), 1) << "the first column stays first";
    EXPECT_EQ(contents(), ":Articulos.Nombre :Articulos.Codigo :Articulos.Stock :Articulos.PVP #3*#4 ");
}

TEST_F(ListingDialogs, TheGridsKeysOpenTheDialogsAndDeleteAfterAsking)
{
    listing.Load("Articulos_0001");
    QZListadoEdit editor(listing);
    editor.show();
    editor.oColumnas->setFocus();
    editor.oColumnas->setCurrentItem(3);
    std::string opened;
    // whenShown runs its handler once the column dialog appears, so the modal dialog opened by a
    // key press can be read and closed from the test.
    whenShown<QZListadoEditCol>([&](QZListadoEditCol *column) {
        opened = column->oContenido->text().toStdString();
        column->reject();
    });
    QTest::keyClick(editor.oColumnas, Qt::Key_Return);
    EXPECT_EQ(opened, ":Articulos.Stock") << "Enter edits the current grid column";

    bool added = false;
    whenShown<QZListadoEditCol>([&](QZListadoEditCol *column) {
        added = column->oContenido->text().isEmpty();
        // ContenidoExit fills the title from the field, which the grid then shows as "Familia" in
        // row 2.
        column->oContenido->setText(":Articulos.Familia");
        column->ContenidoExit();
        column->oBtnOk->click();
    });
    QTest::keyClick(editor.oColumnas, Qt::Key_Insert);
    EXPECT_TRUE(added) << "Insert opens an empty column";
    ASSERT_EQ(editor.oColumnas->itemCount(), 6);
    // The inserted column is appended as sixth and becomes current.
    EXPECT_EQ(editor.oColumnas->currentItem(), 6);
    EXPECT_EQ(shownText(editor.oColumnas, 2, 6), "Familia");

    editor.oColumnas->setCurrentItem(1);
    // The answer queue is empty, so this deletion is answered "No".
    QTest::keyClick(editor.oColumnas, Qt::Key_Delete);  // "No"
    EXPECT_EQ(questions, (std::vector<std::string>{"¿ Desea eliminar esta columna ?"_ansi}));
    EXPECT_EQ(editor.oColumnas->itemCount(), 6);
    answers = {true};
    QTest::keyClick(editor.oColumnas, Qt::Key_Delete);
    ASSERT_EQ(editor.oColumnas->itemCount(), 5);
    // Column 1 was Codigo, so once it is deleted Nombre comes first.
    EXPECT_EQ(QZListadoEdit::gridCells(*editor.oColumnas).front()[0], ":Articulos.Nombre");

    // The group grid: deleting its only group leaves it without rows.
    ASSERT_EQ(editor.oGrupos->itemCount(), 1);
    answers = {true};
    // The delete button of the group grid asks the same way as the Delete key.
    editor.oBtnDel2->click();
    EXPECT_EQ(editor.oGrupos->itemCount(), 0);
    EXPECT_TRUE(editor.oGrupos->aData->empty());
    const auto previous = QZListado::saveAsDialog;
    // Saving a built-in definition goes through save-as. A cancelled save-as makes BtnSaveClick
    // return false.
    QZListado::saveAsDialog = [](QZListado &) { return std::optional<std::string>(); };
    EXPECT_FALSE(editor.BtnSaveClick()) << "a built-in definition is saved only as a copy";
    QZListado::saveAsDialog = previous;
    // Even without a file saved, the listing already holds the grids' columns and groups.
    EXPECT_TRUE(listing.aGrupos.empty()) << "the listing keeps what the editor holds";
    EXPECT_EQ(listing.aColumnas.size(), 5u);
    EXPECT_EQ(listing.aColumnas.back().Contenido, ":Articulos.Familia");
}

TEST_F(ListingDialogs, TheColumnDialogChecksTheContentAsItIsTyped)
{
    // The dataset is opened so field names in the content can be resolved.
    listing.oDataset->Open();
    QZListadoEditCol dialog(listing, 5);
    struct Case
    {
        std::string content;
        bool valid;
    };
    for (const Case &c : {Case{":Articulos.Nombre", true}, Case{":Articulos.Desconocido", false}, Case{"", false},
                          Case{":Stock * 2", true}, Case{"#3*#4", true}, Case{"'abierto", false}, Case{"#9", false}}) {
        dialog.oContenido->setText(QString::fromStdString(c.content));
        EXPECT_EQ(dialog.oBtnOk->isEnabled(), c.valid) << c.content;
        EXPECT_EQ(showsInvalid(dialog.oContenido), !c.valid) << c.content;
    }

    // Clearing the content first lets each ContenidoExit below fill length, title and type from
    // the field.
    dialog.setContenido("");
    dialog.oContenido->setText(":Articulos.Nombre");
    dialog.ContenidoExit();
    EXPECT_EQ(dialog.oLongitud->value(), 40);
    EXPECT_EQ(dialog.oTitulo->text(), "Nombre");
    EXPECT_EQ(dialog.cTipo, "C");
    dialog.oContenido->setText(":Articulos.Stock");
    dialog.ContenidoExit();
    EXPECT_EQ(dialog.oLongitud->value(), 12);
    EXPECT_EQ(dialog.oDecimales->value(), 2);
    EXPECT_EQ(dialog.cTipo, "N");
    dialog.oContenido->setText(":Notas");
    dialog.ContenidoExit();
    // The Notas field is far longer than a column can print, so the length is capped at 60 and the
    // decimals are reset to 0.
    EXPECT_EQ(dialog.oLongitud->value(), 60) << "a memo's length is capped";
    EXPECT_EQ(dialog.oTitulo->text(), "Notas");
    EXPECT_EQ(dialog.oDecimales->value(), 0);

    // The Suma and Total fields are enabled only while Totalizar is checked.
    dialog.oTotalizar->setChecked(false);
    EXPECT_FALSE(dialog.oSuma->isEnabled());
    dialog.oTotalizar->setChecked(true);
    EXPECT_TRUE(dialog.oTotal->isEnabled());
}

TEST_F(ListingDialogs, TheGroupDialogChecksItsExpressionAndEveryHeadingLine)
{
    listing.oDataset->Open();
    QZListadoEditGrupo dialog(listing, 5);
    dialog.oExpresion->setText(":Articulos.Familia");
    // The second heading line names an unknown field. Only the heading is coloured invalid, and OK
    // stays enabled.
    dialog.oContenido->setPlainText("'Familia: '+:Articulos.Familia\n:Articulos.Nada");
    EXPECT_TRUE(dialog.oBtnOk->isEnabled());
    EXPECT_TRUE(showsInvalid(dialog.oContenido)) << "a bad heading line is only coloured";
    // Heading lines are checked after blanks around them are trimmed.
    dialog.oContenido->setPlainText("'Familia: '+:Articulos.Familia\n  :Codigo  ");
    EXPECT_FALSE(showsInvalid(dialog.oContenido));
    // An invalid group expression, unlike a bad heading, disables OK.
    dialog.oExpresion->setText(":Familia +");
    EXPECT_FALSE(dialog.oBtnOk->isEnabled());
    EXPECT_TRUE(showsInvalid(dialog.oExpresion));

    const auto previous = QZListadoCampos::choose;
    // The chooser is replaced so F2 returns a known field without opening the picker.
    QZListadoCampos::choose = [](const QZListado &, QWidget *) { return std::optional<std::string>("Articulos.PVP"); };
    dialog.oContenido->setPlainText("'Precio: '+");
    dialog.oContenido->moveCursor(QTextCursor::End);
    dialog.oContenido->setFocus();
    QTest::keyClick(dialog.oContenido, Qt::Key_F2);
    // The chosen field is inserted at the cursor with a leading colon.
    EXPECT_EQ(dialog.oContenido->toPlainText(), "'Precio: '+:Articulos.PVP");
    QZListadoCampos::choose = previous;
}

TEST_F(ListingDialogs, WhatTheGroupDialogAcceptsASavedDefinitionRuns)
{
    std::vector<std::string> alerts, written;
    // Alerts raised while printing are collected instead of shown.
    registerFunction("METROMSGALERT", [&](const Arguments &a) {
        alerts.push_back(a.at(0).text());
        return Value();
    });
    const auto previousFactory =
        setListingWriterFactory([&](const std::string &, std::optional<bool> &, std::string &, bool) {
            return std::make_unique<RecordingWriter>(written);
        });
    const struct
    {
        const char *expression;
        const char *heading;
        bool accepted, headingValid;
    } cases[] = {
        {":Articulos.Familia", "'Familia: '+:Articulos.Familia", true, true},
        {"LEFT(:Articulos.Codigo, 1)", "", true, true},  // a group without heading
        {":Articulos.Familia", "'Familia'\n\n:Articulos.Familia", true, true},  // an empty heading line
        {"#1", "'Familia'", false, true},  // no row while groups are checked: "#1" gives nothing
        {":Articulos.Familia + #2", "'Familia'", false, true},
        {":Articulos.Familia", "'Familia'\n#1", true, false},
        {":Articulos.Nada", "'Familia'", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " / " + c.heading);
        // The dialog checks with the dataset open, and the dataset is closed again before the
        // saved copy prints over a fresh dataset.
        listing.oDataset->Open();
        QZListadoEditGrupo dialog(listing, 2);
        dialog.oExpresion->setText(c.expression);
        dialog.oContenido->setPlainText(c.heading);
        EXPECT_EQ(dialog.oBtnOk->isEnabled(), c.accepted);
        EXPECT_EQ(showsInvalid(dialog.oContenido), !c.headingValid);
        listing.oDataset->Close();

        QZListadoGrupo group;
        group.Expresion = fromQt(dialog.oExpresion->text());
        // The text edit separates lines with \n, and definitions store CRLF, as the editor test's
        // heading shows.
        group.Contenido = fromQt(dialog.oContenido->toPlainText().replace("\n", "\r\n"));
        QZListadoColumna code;
        code.Titulo = "Codigo";
        code.Contenido = ":Articulos.Codigo";
        listing.aGrupos = {group};
        listing.aColumnas = {code};
        ASSERT_TRUE(listing.Save("ARTICULOS_0009.qzlst"));
        QZListado saved("Articulos");
        saved.SetDir(listing.cDir());
        saved.Load("ARTICULOS_0009.qzlst");
        saved.oDataset = articles();
        alerts.clear();
        written.clear();
        saved.Print(false);
        // No alert is expected exactly when the dialog accepted the group and its heading was
        // valid, so whatever the dialog lets through must also print. The first alert is shown
        // when this fails.
        EXPECT_EQ(alerts.empty(), c.accepted && c.headingValid) << (alerts.empty() ? "" : alerts[0]);
        // "ROW A1" must be written exactly once when printing succeeds, and never when it raised
        // an alert.
        const bool listed = std::count(written.begin(), written.end(), "ROW A1") == 1;
        EXPECT_EQ(listed, alerts.empty());
    }
    setListingWriterFactory(previousFactory);
    unregisterFunction("METROMSGALERT");
}

TEST_F(ListingDialogs, TheFieldPickerListsTheDatasetsFields)
{
    QZListadoCampos picker(listing);
    ASSERT_EQ(picker.oCampos->topLevelItemCount(), 6);
    // Each field row shows its qualified name, type letter, and "length, decimals".
    EXPECT_EQ(picker.oCampos->topLevelItem(3)->text(0), "Articulos.Stock");
    EXPECT_EQ(picker.oCampos->topLevelItem(3)->text(1), "N");
    EXPECT_EQ(picker.oCampos->topLevelItem(3)->text(2), "12, 2");
    picker.oCampos->setCurrentItem(picker.oCampos->topLevelItem(2));
    picker.BtnOkClick();
    EXPECT_EQ(picker.cField, "Articulos.Nombre");
    QZListado bare("X");
    // Over a listing given no dataset here, the picker offers nothing to accept.
    QZListadoCampos none(bare);
    EXPECT_FALSE(none.oBtnOk->isEnabled());
}

TEST(ListingEditorCells, ControlCharactersFitOneCellAndComeBack)
{
    // The cases cover CRLF, tab, a literal backslash followed by n, and BEL. The escaped form must
    // not be mistaken for a real newline on the way back.
    for (const std::string &text : {std::string("a\r\nb"), std::string("tab\there"), std::string("back\\slash \\n"),
                                   std::string("bell\x07"), std::string("plain")}) {
        const std::string escaped = escapeControls(text);
        EXPECT_EQ(escaped.find_first_of("\r\n\t\x07"), std::string::npos);
        EXPECT_EQ(unescapeControls(escaped), text);
    }
}

}  // namespace

// A folder of 300 definitions of almost the largest size read (each one full of columns)
// opens the choice without parsing them: only the top of each file is read for its
// description. The limit is a hang guard: the choice opens in about a second, and took a
// minute when every file was parsed whole.
TEST_F(ListingDialogs, ThreeHundredLargeDefinitionsOpenTheChoiceAtOnce)
{
    QZListadoColumna column;
    column.Titulo = "Columna";
    column.Contenido = "Articulos.Codigo";
    ListingDefinition definition;
    definition.aColumnas.push_back(column);
    // The growth from adding one column gives the bytes each column adds.
    const size_t columnBytes = writeListingDocument(definition).size() - writeListingDocument({}).size();
    definition.Descripcion = "Grande";
    // Filling with one column fewer than fits leaves room for the description and the file header.
    // For example, with 200 bytes per column and a limit of 10,000, 49 columns are added.
    definition.aColumnas.assign(longestDefinitionFile / columnBytes - 1, column);
    const std::string bytes = writeListingDocument(definition);
    ASSERT_LE(bytes.size(), longestDefinitionFile);
    // The file must be between 90% and 100% of the largest size read, so it tests the largest kind
    // of file.
    ASSERT_GT(bytes.size(), longestDefinitionFile * 9 / 10);
    const std::string first = listing.cDir() + "/Articulos_0001.qzlst";
    // Writing in binary keeps the document's bytes unchanged.
    std::ofstream(first, std::ios::binary) << bytes;
    // One file under 300 names: the disk holds 2 MB, the listing reads 600.
    for (int n = 2; n <= 300; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/Articulos_%04d.qzlst", n);
        // Hard links give 299 more names for the same file without writing its bytes again.
        ASSERT_EQ(::link(first.c_str(), (listing.cDir() + name).c_str()), 0);
    }

    QElapsedTimer clock;
    clock.start();
    QZListadoSelect dialog(listing);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The time covers building the dialog, which reads the descriptions, and showing it.
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, hangGuardMs) << "the choice took " << elapsed << " ms to open";
    // Own copies are listed before the built-in definition, so the first 300 entries are the
    // linked files.
    ASSERT_GE(dialog.items().size(), 300u);
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(dialog.items()[i].description, "Grande") << dialog.items()[i].name;
}
