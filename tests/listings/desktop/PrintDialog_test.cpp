// The print-destination dialog: the printer list, the choices it applies to the printer
// object, cancelling, the spreadsheet disabled for listings that cannot go there, and a
// machine without printers.
#include "common/AnsiLiteral.h"
#include "listings/desktop/Imprimir.h"
#include "printing/TPrinter.h"
#include "tests/support/WhenShown.h"

#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Each test starts with three printers and the shared printer's settings backup cleared; "Oficina"
// is both the default and the current printer. TearDown drops the fake list source and
// reinitialises the printer, so no test sees another's e-mail address or screen choice.
class PrintDialog : public ::testing::Test
{
protected:
    void SetUp() override { usePrinters({"Oficina", "Almacén"_ansi, "Caja"}, "Oficina"); }
    void TearDown() override
    {
        XPrinter::setPrinterListSource(nullptr);
        Printer().Initialize();
        Printer().cEMail.clear();
        TImprimir::lPantalla = false;
    }
    // Installs a fake list source that returns these names and this default, reinitialises the
    // printer from it, and records the resulting index as the default printer.
    static void usePrinters(std::vector<std::string> names, std::string defaultName)
    {
        XPrinter::setPrinterListSource([=] { return PrinterList{names, defaultName}; });
        Printer().Initialize();
        Printer().nDefaultPrinter = Printer().nPrinterIndex;
        Printer().aBackup.reset();
    }
};

TEST_F(PrintDialog, ListsThePrintersSortedWithTheCurrentOneChosen)
{
    bool checked = false;
    // The callback runs while the dialog is shown and closes the dialog itself; checked proves
    // that it ran at all.
    whenShown<TImprimir>([&](TImprimir *dialog) {
        ASSERT_EQ(dialog->oModelo->count(), 3);
        // The combo is sorted, "Almacén" first and "Oficina" last, while the current printer stays
        // selected.
        EXPECT_EQ(dialog->oModelo->itemText(0), QString::fromUtf8("Almacén"));
        EXPECT_EQ(dialog->oModelo->itemText(2), "Oficina");
        EXPECT_EQ(dialog->oModelo->currentText(), "Oficina");
        EXPECT_TRUE(dialog->oImpresora->isChecked());
        EXPECT_TRUE(dialog->oExcel->isEnabled());
        EXPECT_FALSE(dialog->oEMail->isVisible()) << "no address for e-mail";
        dialog->grab().save(QString(TEST_BINARY_DIR) + "/imprimir.png");
        checked = true;
        dialog->oBtnCancel->click();
    });
    std::optional<bool> excel;
    // Closing with Cancel makes IMPRIMIR return false.
    EXPECT_FALSE(IMPRIMIR(excel, ""));
    EXPECT_TRUE(checked);
}

TEST_F(PrintDialog, AcceptedPrinterChoiceSetsCopiesAndCollation)
{
    whenShown<TImprimir>([](TImprimir *dialog) {
        dialog->oModelo->setCurrentIndex(1);
        dialog->ModeloChange(1);  // "Caja"
        dialog->oCopias->setValue(3);
        dialog->oIntercaladas->setChecked(true);
        dialog->oBtnOk->click();
    });
    std::optional<bool> excel;
    EXPECT_TRUE(IMPRIMIR(excel, ""));
    ASSERT_TRUE(excel.has_value());
    EXPECT_FALSE(*excel);
    EXPECT_EQ(Printer().cPrinterName(), "Caja");
    EXPECT_EQ(Printer().nCopies(), 3);
    EXPECT_TRUE(Printer().lCollate());
    EXPECT_TRUE(Printer().aBackup.has_value()) << "the settings stay saved for the writer to restore";
    // Restore brings back the saved settings: the default printer and one copy.
    Printer().Restore();
    EXPECT_EQ(Printer().cPrinterName(), "Oficina");
    EXPECT_EQ(Printer().nCopies(), 1);
}

TEST_F(PrintDialog, CancelLeavesThePrinterAsItWas)
{
    // A non-default orientation shows that cancelling did not reset it; the test puts 1 back at
    // its end.
    Printer().SetOrientation(2);
    const int index = Printer().nPrinterIndex;
    whenShown<TImprimir>([](TImprimir *dialog) {
        dialog->ModeloChange(0);
        dialog->oCopias->setValue(5);
        dialog->oPantalla->setChecked(true);
        dialog->oBtnCancel->click();
    });
    std::optional<bool> excel;
    EXPECT_FALSE(IMPRIMIR(excel, ""));
    EXPECT_EQ(Printer().nPrinterIndex, index);
    EXPECT_EQ(Printer().nOrientation(), 2);
    EXPECT_EQ(Printer().nCopies(), 1);
    EXPECT_FALSE(Printer().lPreview);
    EXPECT_FALSE(Printer().lEMail);
    EXPECT_FALSE(Printer().aBackup.has_value());
    Printer().SetOrientation(1);
}

TEST_F(PrintDialog, ScreenIsRememberedAndTakesNoCopies)
{
    whenShown<TImprimir>([](TImprimir *dialog) {
        dialog->oCopias->setValue(4);
        dialog->oPantalla->setChecked(true);
        // While the screen is chosen, the copies and printer fields are disabled.
        EXPECT_FALSE(dialog->oCopias->isEnabled());
        EXPECT_FALSE(dialog->oModelo->isEnabled());
        dialog->oBtnOk->click();
    });
    std::optional<bool> excel;
    EXPECT_TRUE(IMPRIMIR(excel, ""));
    EXPECT_TRUE(Printer().lPreview);
    // The 4 copies typed before the screen was chosen are not applied.
    EXPECT_EQ(Printer().nCopies(), 1);
    // Restore puts back the printer settings, but the screen choice is still remembered by the
    // next dialog.
    Printer().Restore();
    whenShown<TImprimir>([](TImprimir *dialog) {
        EXPECT_TRUE(dialog->oPantalla->isChecked()) << "the screen chosen last time";
        dialog->oBtnCancel->click();
    });
    EXPECT_FALSE(IMPRIMIR(excel, ""));
}

TEST_F(PrintDialog, SpreadsheetOfferedOnlyWhenTheListingCanGoThere)
{
    // The three inputs are false (the listing cannot go to a spreadsheet), true, and no value.
    // Only false disables the spreadsheet choice.
    for (std::optional<bool> given : {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()}) {
        bool enabled = false;
        whenShown<TImprimir>([&](TImprimir *dialog) {
            enabled = dialog->oExcel->isEnabled();
            dialog->oBtnCancel->click();
        });
        std::optional<bool> excel = given;
        // The result is ignored; only the enabled state seen inside the dialog is checked.
        IMPRIMIR(excel, "");
        EXPECT_EQ(enabled, given != std::optional<bool>(false));
    }
}

TEST_F(PrintDialog, EMailOfferedWhenThePrinterHasAnAddress)
{
    // An address on the printer makes the e-mail choice visible; TearDown clears it again.
    Printer().cEMail = "ventas@example.com";
    whenShown<TImprimir>([](TImprimir *dialog) {
        EXPECT_TRUE(dialog->oEMail->isVisible());
        dialog->oEMail->setChecked(true);
        dialog->oBtnOk->click();
    });
    std::optional<bool> excel;
    EXPECT_TRUE(IMPRIMIR(excel, ""));
    EXPECT_TRUE(Printer().lEMail);
    Printer().Restore();
}

TEST_F(PrintDialog, WithoutPrintersOnlyTheSpreadsheetIsLeft)
{
    // With an empty list and no default, the combo holds one placeholder entry and only the
    // spreadsheet stays usable.
    usePrinters({}, "");
    whenShown<TImprimir>([](TImprimir *dialog) {
        ASSERT_EQ(dialog->oModelo->count(), 1);
        EXPECT_EQ(dialog->oModelo->itemText(0), "< No hay impresoras instaladas >");
        EXPECT_FALSE(dialog->oGB1->isEnabled());
        EXPECT_FALSE(dialog->oImpresora->isEnabled());
        EXPECT_FALSE(dialog->oPantalla->isEnabled());
        EXPECT_FALSE(dialog->oBtnOk->isEnabled());
        // OK stays disabled until the spreadsheet is chosen.
        dialog->oExcel->setChecked(true);
        EXPECT_TRUE(dialog->oBtnOk->isEnabled());
        dialog->oBtnOk->click();
    });
    std::optional<bool> excel;
    EXPECT_TRUE(IMPRIMIR(excel, ""));
    // The spreadsheet choice comes back through the optional passed to IMPRIMIR.
    EXPECT_EQ(excel, std::optional<bool>(true));
    Printer().Restore();
}

}  // namespace
