// A person's road through the listing dialogs: choose a built-in listing, change one of its
// columns in the editor, save it as a copy, and print the copy to PDF through the print
// dialog. Every step leaves a picture in the build folder ("listing-road") to look at.
#include "PdfText.h"

#include "common/AnsiLiteral.h"
#include "listings/ArrayDataset.h"
#include "listings/QZListado.h"
#include "listings/desktop/Imprimir.h"
#include "listings/desktop/ListingDesktop.h"
#include "listings/desktop/QZListadoEdit.h"
#include "listings/desktop/QZListadoEditCol.h"
#include "listings/desktop/QZListadoSaveAs.h"
#include "listings/desktop/QZListadoSelect.h"
#include "listings/desktop/TListado.h"
#include "printing/TPrinter.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/WhenShown.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString road = QString(TEST_BINARY_DIR) + "/listing-road";

// Grabs the widget as it is drawn now and saves it under road as "<name>.png".
void picture(QWidget *window, const char *name)
{
    window->grab().save(road + "/" + name + ".png");
}

TEST(ListingRoad, ChooseEditSaveAsCopyAndPrintToPdf)
{
    // Emptied and created again so that pictures from an earlier run do not stay behind.
    QDir(road).removeRecursively();
    QDir().mkpath(road);
    OwnProgramFolder folder;
    // Two printers with "Oficina" as the default; Initialize makes the shared printer read this
    // list, and the end of the test clears the source and initializes again.
    XPrinter::setPrinterListSource([] { return PrinterList{{"Oficina", "Almacén"_ansi}, "Oficina"}; });
    Printer().Initialize();
    installListingDesktop();
    const std::string pdf = (road + "/listado.pdf").toStdString();
    // Every listing run now writes to listado.pdf; the factory that was installed before is kept
    // and put back at the end.
    const ListingWriterFactory installed = setListingWriterFactory(
        [pdf](const std::string &title, std::optional<bool> &excel, std::string &printer, bool dialog) -> std::unique_ptr<ListingWriter> {
            return std::make_unique<TListado>(title, excel, printer, dialog, pdf);
        });

    QZListado listing("Articulos");
    std::vector<ListingField> fields{{"Familia", "Articulos", "Articulos.Familia", 'C', 4, 0, 4, 0},
                                     {"Codigo", "Articulos", "Articulos.Codigo", 'C', 13, 0, 13, 0},
                                     {"Nombre", "Articulos", "Articulos.Nombre", 'C', 40, 0, 40, 0},
                                     {"Stock", "Articulos", "Articulos.Stock", 'N', 12, 2, 12, 2},
                                     {"PVP", "Articulos", "Articulos.PVP", 'N', 12, 2, 12, 2}};
    // Four article rows; Stock times PVP sums to 360 + 45.5 + 360 + 73 = 838.5, the "838,50" the
    // PDF is checked for.
    listing.oDataset = std::make_shared<ArrayDataset>(
        fields, Rows{{Value("MES"), Value("A1"), Value("Mesa de roble"), Value(3.0), Value(120.0)},
                     {Value("MES"), Value("A2"), Value("Mesa auxiliar"), Value(1.0), Value(45.5)},
                     {Value("SIL"), Value("B1"), Value("Silla tapizada"), Value(12.0), Value(30.0)},
                     {Value("SIL"), Value("B2"), Value("Taburete"), Value(4.0), Value(18.25)}});

    // Counts the steps that ran to the end: column editor, save as, editor, print dialog and
    // selection, five in all.
    int steps = 0;
    // Each whenShown is set up before the call that brings up its dialog, which is why the
    // handlers are nested in the order the dialogs appear.
    whenShown<QZListadoSelect>([&](QZListadoSelect *select) {
        select->selectByName("Articulos_0001");
        picture(select, "1-seleccion");
        whenShown<QZListadoEdit>([&](QZListadoEdit *editor) {
            // Row 2 is the third column, Nombre, which the column editor then shows as
            // ":Articulos.Nombre".
            editor->oColumnas->GoTo(DataIndex(2));
            editor->oColumnas->setCurrentItem(2);
            picture(editor, "2-editor");
            // Tab 1 is shown only for its picture; the editor goes back to tab 0 before the column
            // is edited.
            editor->oFolder1->setCurrentIndex(1);
            picture(editor, "2-editor-grupos");
            editor->oFolder1->setCurrentIndex(0);
            whenShown<QZListadoEditCol>([&](QZListadoEditCol *column) {
                EXPECT_EQ(column->oContenido->text(), ":Articulos.Nombre");
                column->oTitulo->setText(QString::fromUtf8("Descripción del artículo"));
                column->oLongitud->setValue(30);
                picture(column, "3-columna");
                column->oBtnOk->click();
                ++steps;
            });
            // Opens the column editor whose handler is set up just above.
            editor->ColumnasEdit(false);
            picture(editor, "4-editor-cambiado");
            whenShown<QZListadoSaveAs>([&](QZListadoSaveAs *saveAs) {
                // The name offered for the copy is "0001", which is saved as Articulos_0001.qzlst.
                EXPECT_EQ(saveAs->oArchivo->text(), "0001");
                picture(saveAs, "5-guardar-como");
                saveAs->oBtnOk->click();
                ++steps;
            });
            editor->oBtnSaveAs->click();
            ++steps;
        });
        // Opens the editor; when it returns, the new copy must be the selected item.
        select->Edit();
        picture(select, "6-seleccion-con-copia");
        ASSERT_NE(select->selectedItem(), nullptr);
        EXPECT_EQ(select->selectedItem()->name, "Articulos_0001.qzlst");
        whenShown<TImprimir>([&](TImprimir *print) {
            picture(print, "7-imprimir");
            print->oBtnOk->click();
            ++steps;
        });
        // Ok on the selection brings up the print dialog, whose handler is set up just above.
        select->oBtnOk->click();
        ++steps;
    });
    // Run brings up the selection dialog, and with it the whole chain of handlers.
    listing.Run();
    EXPECT_EQ(steps, 5);

    const std::string text = pdfText(pdf);
    for (const char *expected : {"Listado de art", "Descripción del artículo", "Familia: MES", "Silla tapizada", "838,50"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Renders page 1 at 80 dpi as a PNG for a person to look at; the result is not checked.
    QProcess::execute("pdftoppm", {"-r", "80", "-png", "-f", "1", "-l", "1", QString::fromStdString(pdf), road + "/8-listado"});
    EXPECT_TRUE(QFile::exists(QString::fromStdString(listing.cDir() + "/Articulos_0001.qzlst")));

    setListingWriterFactory(installed);
    XPrinter::setPrinterListSource(nullptr);
    Printer().Initialize();
}

}  // namespace
