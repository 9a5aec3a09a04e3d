/*
 * Lists the companies as "code - name" rows and keeps the code field, the list selection and the
 * name, default box and "Abrir" button in step. Typing a code selects the matching row
 * (CodigoChange), and moving the row writes its code back (EmpresasChange). Both paths end in
 * Validar, and m_selecting stops each from setting off the other. Arrow keys in the code field go
 * to the list, and digits typed in the list go to the code field. "Abrir" or a double click
 * reports the padded code through OnAbrir and closes with result 1. Only "Abrir" also stores or
 * clears the default company.
 */
#include "forms/TBaseAbrirEmpresa.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Parametros.h"
#include "common/ProgramName.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "forms/DialogFrame.h"
#include "forms/TBtnBmp.h"
#include "forms/TListBox.h"
#include "forms/TMaskEdit.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>

namespace {
// Section and key of the program ini entry that holds the default company's code.
constexpr const char *defaultSection = "EMPRESAS";
constexpr const char *defaultKey = "Default";
}

TBaseAbrirEmpresa::TBaseAbrirEmpresa(QWidget *parentForm) : TForm(parentForm)
{
    CreateForm();
}

void TBaseAbrirEmpresa::CreateForm()
{
    cClassName = "TBaseAbrirEmpresa";
    setDialogFrame(*this, 429, 327, "Abrir empresa");
    SetIcon(QIcon(picture("Abrir")));

    oGroupBox1 = new QGroupBox(toQt("Seleccione la empresa"), client());
    setBounds(oGroupBox1, 16, 12, 398, 86);
    oCodigo = new TMaskEdit(oGroupBox1);
    oCodigo->SetPicture("@K ##");
    oCodigo->setMaxLength(2);
    setBounds(oCodigo, 12, 24, 22, 20);
    oCodigo->OnChange = [this](XEdit *) { CodigoChange(); };
    // Filtered so that eventFilter can hand the Up and Down keys to the list.
    oCodigo->installEventFilter(this);
    oNombre = new TMaskEdit(oGroupBox1);
    oNombre->SetPicture("@K");
    // As long as the names the create dialog accepts, so no name is shown cut.
    oNombre->setMaxLength(50);
    oNombre->setEnabled(false);
    setBounds(oNombre, 40, 24, 346, 20);
    oAbrirPorDefecto = new QCheckBox(toQt("Abrir esta empresa por defecto"), oGroupBox1);
    setBounds(oAbrirPorDefecto, 12, 56, 260, 18);

    oGroupBox2 = new QGroupBox(toQt("Empresas"), client());
    setBounds(oGroupBox2, 16, 108, 398, 170);
    oEmpresas = new TListBox(oGroupBox2);
    oEmpresas->setUniformItemSizes(true);
    setBounds(oEmpresas, 12, 24, 374, 134);
    QObject::connect(oEmpresas, &QListWidget::currentRowChanged, this, [this] { EmpresasChange(); });
    QObject::connect(oEmpresas, &QListWidget::itemDoubleClicked, this, [this] { EmpresasDblClick(); });
    // Filtered so that digits typed on the list go to the code field.
    oEmpresas->installEventFilter(this);

    oBtnAbrir = new TBtnBmp(client(), "Abrir");
    oBtnAbrir->SetBitmaps("Abrir");
    oBtnAbrir->setEnabled(false);
    oBtnAbrir->setDefault(true);
    setBounds(oBtnAbrir, 119, 292, 90, 25);
    oBtnAbrir->OnClick = [this](XBtnBmp *) { BtnAbrirClick(); };
    oBtnCancel = addCancelButton(*this, 219, 292);
    setDialogKeys(*this, oBtnCancel, oBtnAbrir);
    OnInitialize = [this](TForm *) { FormInitialize(); };
    Create();
}

void TBaseAbrirEmpresa::FormInitialize()
{
    // The parameter object's value wins; the ini entry is read when there is no parameter object
    // or its value is empty.
    cDefault = OPARAMETROS ? OPARAMETROS->AbrirEmpresa : std::string();
    if (cDefault.empty())
        cDefault = SELFINI().GetEntry(defaultSection, defaultKey);
    // The companies callback comes first, then the open company object; with neither, the list
    // stays empty.
    const List list = companies ? companies() : (OEMPRESA ? OEMPRESA->GetEmpresas() : List());
    oEmpresas->clear();
    for (const Value &company : list)
        oEmpresas->AddItem(CEROS(company.at(0), 2) + " - " + company.at(1).text());
    // The guard keeps the row change from writing a code into the field, so the dialog starts with
    // no row and an empty code.
    m_selecting = true;
    oEmpresas->setCurrentRow(-1);
    m_selecting = false;
    Validar();
}

std::string TBaseAbrirEmpresa::itemCode(int row) const
{
    const QListWidgetItem *item = oEmpresas->item(row);
    // A row out of range gives an empty code.
    return item ? fromQt(item->text()).substr(0, 2) : std::string();
}

std::string TBaseAbrirEmpresa::code() const
{
    const std::string typed = ALLTRIM(oCodigo->xValue().text());
    // Typed "7" gives "07"; blanks alone give an empty code.
    return typed.empty() ? std::string() : CEROS(Value(typed), 2);
}

void TBaseAbrirEmpresa::Validar()
{
    const int row = oEmpresas->currentRow();
    // A current row counts only while it is also selected; otherwise the name is cleared, the box
    // unchecked and "Abrir" disabled.
    if (row >= 0 && oEmpresas->item(row)->isSelected()) {
        const std::string text = fromQt(oEmpresas->item(row)->text());
        // "05 - Acme" gives "Acme"; text of five characters or fewer gives an empty name.
        oNombre->SetValue(text.size() > 5 ? text.substr(5) : std::string());
        // The box is checked only for the company that was the default when the dialog opened.
        oAbrirPorDefecto->setChecked(itemCode(row) == cDefault);
        oBtnAbrir->setEnabled(true);
    } else {
        oNombre->SetValue(std::string());
        oAbrirPorDefecto->setChecked(false);
        oBtnAbrir->setEnabled(false);
    }
}

void TBaseAbrirEmpresa::CodigoChange()
{
    if (m_selecting)
        return;
    const std::string typed = ALLTRIM(oCodigo->xValue().text());
    int found = -1;
    for (int row = 0; row < oEmpresas->count() && found < 0; ++row) {
        const std::string itemText = itemCode(row);
        // With one digit, "0" picks the first code starting with 0. Any other digit picks the
        // first code whose second digit matches, so "7" picks "07", or "17" if that row comes
        // first. The loop stops at the first match.
        if (typed.size() == 1) {
            if (typed == "0" ? itemText[0] == '0' : itemText[1] == typed[0])
                found = row;
        } else if (typed.size() == 2 && itemText == typed) {
            found = row;
        }
    }
    // Without the guard, the row change would run EmpresasChange and replace a typed "1" with "01"
    // while typing.
    m_selecting = true;
    oEmpresas->clearSelection();
    oEmpresas->setCurrentRow(found);
    if (found >= 0)
        oEmpresas->item(found)->setSelected(true);
    m_selecting = false;
    Validar();
}

bool TBaseAbrirEmpresa::CodigoKeyDown(int key)
{
    // Other keys return false, so eventFilter passes them on to the field.
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    oEmpresas->setFocus();
    // A synthetic key press moves the list's current row, which runs EmpresasChange and writes the
    // new row's code into the field.
    QKeyEvent passed(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(oEmpresas, &passed);
    return true;
}

void TBaseAbrirEmpresa::EmpresasChange()
{
    if (m_selecting)
        return;
    const int row = oEmpresas->currentRow();
    if (row >= 0) {
        // The guard makes CodigoChange return at once, so writing the code does not search again
        // and reselect.
        m_selecting = true;
        oEmpresas->item(row)->setSelected(true);
        oCodigo->SetValue(itemCode(row));
        m_selecting = false;
    }
    Validar();
}

void TBaseAbrirEmpresa::EmpresasDblClick()
{
    const int row = oEmpresas->currentRow();
    if (row < 0)
        return;
    m_selecting = true;
    oCodigo->SetValue(itemCode(row));
    m_selecting = false;
    // The code is padded by code(); unlike "Abrir", a double click never changes the stored
    // default.
    if (OnAbrir)
        OnAbrir(code());
    nModalResult = 1;
    Close();
}

bool TBaseAbrirEmpresa::EmpresasChar(char ch)
{
    // Only digits are taken; other keys return false and reach the list unchanged.
    if (ch < '0' || ch > '9')
        return false;
    oCodigo->setFocus();
    // The digit replaces the field's content and the cursor goes to the end, so a second digit
    // typed next follows the first.
    oCodigo->SetValue(std::string(1, ch));
    oCodigo->setCursorPosition(2);
    CodigoChange();
    return true;
}

void TBaseAbrirEmpresa::BtnAbrirClick()
{
    const std::string chosen = code();
    // The value is written to the parameter object (and saved) when it exists, and always to the
    // ini entry.
    const auto storeDefault = [](const std::string &value) {
        if (OPARAMETROS) {
            OPARAMETROS->AbrirEmpresa = value;
            OPARAMETROS->Guardar();
        }
        SELFINI().SetEntry(defaultSection, defaultKey, value);
    };
    // A hidden box never changes the default. A checked box stores the chosen code when it differs
    // from the default. An unchecked box clears the default only when the chosen code was the
    // default.
    if (oAbrirPorDefecto->isVisibleTo(this)) {
        if (oAbrirPorDefecto->isChecked() && cDefault != chosen)
            storeDefault(chosen);
        else if (!oAbrirPorDefecto->isChecked() && cDefault == chosen)
            storeDefault(std::string());
    }
    if (OnAbrir)
        OnAbrir(chosen);
    nModalResult = 1;
    Close();
}

bool TBaseAbrirEmpresa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == oCodigo && CodigoKeyDown(key->key()))
            return true;
        // A key whose text is not Latin-1 gives character 0, which fails the digit test in
        // EmpresasChar.
        if (watched == oEmpresas && key->text().size() == 1 && EmpresasChar(key->text().at(0).toLatin1()))
            return true;
    }
    return TForm::eventFilter(watched, event);
}

void registerOpenCompanyDialog()
{
    registerFunction(EmpresaNames::openCompanyDialog, [](const Arguments &arguments) {
        // Defaulting is allowed with no argument, a nil argument or a true logical argument.
        const bool canDefault = arguments.empty() || arguments[0].isNil() || arguments[0].logical();
        auto *dialog = new TBaseAbrirEmpresa(Application().activeForm());
        dialog->oAbrirPorDefecto->setVisible(canDefault);
        std::string chosen;
        // The handler runs from "Abrir" or a double click while ShowModal is still running, so
        // chosen is still alive when it is written.
        dialog->OnAbrir = [&chosen](const std::string &code) { chosen = code; };
        dialog->ShowModal();
        // A cancelled dialog leaves chosen empty, and the function answers nil.
        return chosen.empty() ? Value() : Value(chosen);
    });
}
