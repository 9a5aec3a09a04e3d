/*
 * Builds the print-destination dialog and runs it through IMPRIMIR. The constructor lays out the
 * widgets and then calls FormInitialize, which fills the printer list from the shared Printer()
 * object and sizes the dialog. Each change of destination goes through SetDevice, which writes the
 * preview and e-mail flags straight into that printer object and enables the controls that fit.
 * IMPRIMIR saves the printer settings first and restores them on cancel, so changes made while the
 * dialog was open are kept only on accept. The static lPantalla carries the screen choice from one
 * dialog to the next.
 */
#include "listings/desktop/Imprimir.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Scaling.h"
#include "kit/Layout.h"
#include "kit/Pictures.h"
#include "printing/TPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

// Starts false, so the first dialog of a run opens on the printer destination.
bool TImprimir::lPantalla = false;

namespace {

QString text(std::string_view ansi)
{
    return toQt(ansi);
}

constexpr const char *noPrinters = "< No hay impresoras instaladas >";

}  // namespace

TImprimir::TImprimir(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(text("Imprimir"));
    // FormInitialize may shrink this height by 22 scaled units when it hides the e-mail option.
    setFixedSize(SCALE(466), SCALE(207));
    oGB2 = place(new QGroupBox(text("Destino"), this), 12, 76, 142, 118);
    oGB1 = place(new QGroupBox(text("Impresora"), this), 12, 12, 442, 54);
    oPantalla = place(new QRadioButton(text("&Pantalla"), oGB2), 12, 44, 74, 18);
    oExcel = place(new QRadioButton(text("&Excel"), oGB2), 12, 68, 74, 18);
    oBtnOk = place(new QPushButton(text("Aceptar"), this), 360, 140, 90, 25);
    oBtnCancel = place(new QPushButton(text("Cancelar"), this), 360, 168, 90, 25);
    oImpresora = place(new QRadioButton(text("&Impresora"), oGB2), 12, 20, 84, 18);
    oModelo = place(new QComboBox(oGB1), 8, 20, 322, 21);
    oBtnConfig = place(new QPushButton(text("C&onfigurar"), oGB1), 340, 17, 90, 25);
    setButtonPicture(oBtnOk, "BMP_OK16");
    setButtonPicture(oBtnCancel, "BMP_CANCEL16");
    setButtonPicture(oBtnConfig, picture("Printer16").isNull() ? "BMP_PRINTER" : "Printer16");
    oGB3 = place(new QGroupBox(text("Copias"), this), 164, 76, 174, 118);
    oLabel1 = place(new QLabel(text("Nº de copias"_ansi), oGB3), 12, 28, 74, 14);
    oCopias = place(new QSpinBox(oGB3), 92, 24, 59, 20);
    oIntercaladas = place(new QCheckBox(text("Intercaladas"), oGB3), 12, 56, 100, 18);
    oEMail = place(new QRadioButton(text("Enviar por e&mail"), oGB2), 12, 92, 120, 18);

    // Same bounds as the clamp in UpdateConfig, so a printer's copy count always fits the spin
    // box.
    oCopias->setRange(1, 99);
    oCopias->setValue(1);
    oImpresora->setChecked(true);
    oBtnOk->setDefault(true);
    connect(oBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only when the user picks an entry, not on the setCurrentText in
    // FormInitialize.
    connect(oModelo, &QComboBox::activated, this, [this](int item) { ModeloChange(item); });
    connect(oBtnConfig, &QPushButton::clicked, this, [this] { BtnConfigClick(); });
    // A radio switch toggles two buttons, one off and one on; reacting only to the "on" signal
    // makes SetDevice run once per change.
    for (QRadioButton *button : {oImpresora, oPantalla, oExcel, oEMail})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SetDevice();
        });
    // Runs last because it reads and resizes every widget created above.
    FormInitialize();
}

void TImprimir::FormInitialize()
{
    TPrinter &printer = Printer();
    // Sorting a copy leaves the printer's own list in order; ModeloChange looks names up in that
    // list to find the index.
    std::vector<std::string> names = printer.aPrinterNames;
    std::sort(names.begin(), names.end());
    m_noPrinters = names.empty();
    if (m_noPrinters) {
        oModelo->addItem(text(noPrinters));
    } else {
        for (const std::string &name : names)
            oModelo->addItem(toQt(name));
        // Selects the printer's current name when it is among the entries.
        oModelo->setCurrentText(toQt(printer.cPrinterName()));
    }
    UpdateConfig();
    (lPantalla && !m_noPrinters ? oPantalla : oImpresora)->setChecked(true);
    if (m_noPrinters) {
        oGB1->setEnabled(false);
        oImpresora->setEnabled(false);
        oPantalla->setEnabled(false);
        oBtnOk->setEnabled(false);
    }
    // Without an address or PDF output the e-mail row is dropped: the dialog, both group boxes and
    // the buttons all move up or shrink by the same 22 units.
    if (printer.cEMail.empty() || !printer.CanPrintToPdf()) {
        oEMail->hide();
        setFixedSize(SCALE(466), SCALE(185));
        oBtnOk->move(SCALE(360), SCALE(140 - 22));
        oBtnCancel->move(SCALE(360), SCALE(168 - 22));
        oGB2->resize(SCALE(142), SCALE(118 - 22));
        oGB3->resize(SCALE(174), SCALE(118 - 22));
    }
    // Called directly because the checks above may not have toggled anything.
    SetDevice();
}

void TImprimir::UpdateConfig()
{
    // For example, a printer count of 0 shows 1 and 150 shows 99.
    oCopias->setValue(std::clamp(Printer().nCopies(), 1, 99));
    oIntercaladas->setChecked(Printer().lCollate());
}

void TImprimir::ModeloChange(int item)
{
    // Skips the placeholder entry and a negative index.
    if (m_noPrinters || item < 0)
        return;
    const std::string name = fromQt(oModelo->itemText(item));
    TPrinter &printer = Printer();
    const auto found = std::find(printer.aPrinterNames.begin(), printer.aPrinterNames.end(), name);
    // Selects the printer only when the name is found and differs from the current index; either
    // way the copies and collation are reread.
    if (found != printer.aPrinterNames.end() && int(found - printer.aPrinterNames.begin()) != printer.nPrinterIndex)
        printer.Select(Value(int(found - printer.aPrinterNames.begin())));
    UpdateConfig();
}

void TImprimir::BtnConfigClick()
{
    // The setup dialog may change copies or collation, so the fields are refreshed afterwards.
    Printer().DocumentSetup(this);
    UpdateConfig();
}

void TImprimir::SetDevice()
{
    TPrinter &printer = Printer();
    // Stored on every change so the next dialog remembers the screen choice.
    lPantalla = oPantalla->isChecked();
    printer.lPreview = lPantalla;
    printer.lEMail = oEMail->isChecked();
    // Model, setup, copies and collation only matter when printing to a real printer.
    const bool toPrinter = oImpresora->isChecked() && !m_noPrinters;
    for (QWidget *widget : std::initializer_list<QWidget *>{oModelo, oBtnConfig, oCopias, oIntercaladas})
        widget->setEnabled(toPrinter);
    // Without printers only the spreadsheet can take the listing.
    if (m_noPrinters)
        oBtnOk->setEnabled(oExcel->isChecked() && oExcel->isEnabled());
}

// Keeps the current folder and the printer settings so both can be put back after the dialog.
bool IMPRIMIR(std::optional<bool> &lExcel, const std::string &printer, bool lDialog)
{
    const QString folder = QDir::currentPath();
    Printer().Backup(printer);
    bool accepted = true;
    if (lDialog) {
        TImprimir dialog(QApplication::activeWindow());
        // A false lExcel disables the spreadsheet option; SetDevice then runs again so that,
        // without printers, the OK button reflects that Excel is disabled.
        if (lExcel.has_value() && !*lExcel)
            dialog.oExcel->setEnabled(false);
        dialog.SetDevice();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            // Copies and collation are applied only for the printer destination.
            if (dialog.oImpresora->isChecked()) {
                Printer().SetCopies(dialog.oCopias->value());
                Printer().SetCollate(dialog.oIntercaladas->isChecked());
            }
            // Overwrites lExcel on accept, whatever it held before.
            lExcel = dialog.oExcel->isChecked();
        }
    }
    QDir::setCurrent(folder);
    // Brings back what Backup saved, undoing the printer choice and flags set while the dialog was
    // open.
    if (!accepted)
        Printer().Restore();
    return accepted;
}
