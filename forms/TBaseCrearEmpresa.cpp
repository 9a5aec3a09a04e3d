/*
 * Takes a new two-digit company code and a name. "Crear" is enabled only while the code is set, is
 * not among the companies read at initialization, and the name is not blank. Typing an existing
 * code shows that company's name, and any other code brings back the preset name. Leaving the
 * field on an existing code warns and returns the focus there. With no preset name, Shift and Ctrl
 * held and a confirmed question, it finishes anyway. Both "Crear" and that path report through
 * OnCrear and close with result 1.
 */
#include "forms/TBaseCrearEmpresa.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"
#include "data/Empresas.h"
#include "forms/DesktopMessages.h"
#include "forms/DialogFrame.h"
#include "forms/TBtnBmp.h"
#include "forms/TMaskEdit.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/Pictures.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QTimer>

namespace {
constexpr const char *existsMessage = "La empresa ya existe.";
}

TBaseCrearEmpresa::TBaseCrearEmpresa(QWidget *parentForm) : TForm(parentForm)
{
    CreateForm();
}

void TBaseCrearEmpresa::CreateForm()
{
    cClassName = "TBaseCrearEmpresa";
    setDialogFrame(*this, 429, 122, "Crear empresa");
    SetIcon(QIcon(picture("Crear")));
    // Asks the window system for the modifiers held at the moment of the call, not those of the
    // last event.
    heldModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };

    oGroupBox1 = new QGroupBox(toQt("Empresa a crear"), client());
    setBounds(oGroupBox1, 16, 12, 398, 58);
    oCodigo = new TMaskEdit(oGroupBox1);
    oCodigo->SetPicture("@K 99");
    oCodigo->setMaxLength(2);
    setBounds(oCodigo, 12, 24, 22, 20);
    oCodigo->OnChange = [this](XEdit *) { CodigoChange(); };
    oCodigo->OnExit = [this](XEdit *, QWidget *) { CodigoExit(); };
    oNombre = new TMaskEdit(oGroupBox1);
    oNombre->SetPicture("@K");
    oNombre->setMaxLength(50);
    setBounds(oNombre, 40, 24, 346, 20);
    oNombre->OnChange = [this](XEdit *) { NombreChange(); };

    oBtnCrear = new TBtnBmp(client(), "Crear");
    oBtnCrear->SetBitmaps("Ejecutar");
    oBtnCrear->setEnabled(false);
    oBtnCrear->setDefault(true);
    setBounds(oBtnCrear, 119, 84, 90, 25);
    oBtnCrear->OnClick = [this](XBtnBmp *) { finish(); };
    oBtnCancel = addCancelButton(*this, 219, 84);
    setDialogKeys(*this, oBtnCancel, oBtnCrear);
    OnInitialize = [this](TForm *) { FormInitialize(); };
    Create();
}

void TBaseCrearEmpresa::setNombre(const std::string &name)
{
    // The preset name is kept apart from the field so that CodigoChange can bring it back once the
    // code no longer matches a company.
    m_nombre = name;
    oNombre->SetValue(name);
}

void TBaseCrearEmpresa::FormInitialize()
{
    // The same sources, in the same order, as the open-company dialog.
    aEmpresas = companies ? companies() : (OEMPRESA ? OEMPRESA->GetEmpresas() : List());
    Validar();
}

std::string TBaseCrearEmpresa::code() const
{
    const std::string typed = ALLTRIM(oCodigo->xValue().text());
    return typed.empty() ? std::string() : CEROS(Value(typed), 2);
}

std::optional<std::string> TBaseCrearEmpresa::existingName(const std::string &wanted) const
{
    for (const Value &company : aEmpresas)
        if (!wanted.empty() && CEROS(company.at(0), 2) == wanted)
            return company.at(1).text();
    return std::nullopt;
}

void TBaseCrearEmpresa::Validar()
{
    const std::string wanted = code();
    // For example, code "05" with the name "Norte" enables the button only when no company 05
    // exists.
    oBtnCrear->setEnabled(!wanted.empty() && !existingName(wanted) && !ALLTRIM(oNombre->xValue().text()).empty());
}

void TBaseCrearEmpresa::CodigoChange()
{
    const auto existing = existingName(code());
    // An existing code shows that company's name; otherwise the field shows the preset name again,
    // which may be empty.
    oNombre->SetValue(existing ? *existing : m_nombre);
    Validar();
}

void TBaseCrearEmpresa::NombreChange()
{
    Validar();
}

void TBaseCrearEmpresa::CodigoExit()
{
    if (!existingName(code()))
        return;
    MSGSTOP(existsMessage);
    // The zero timer runs after the focus move that caused the exit has finished, so the focus
    // ends up back in the code field.
    QTimer::singleShot(0, oCodigo, [field = oCodigo] { field->setFocus(); });
    const Qt::KeyboardModifiers held = heldModifiers ? heldModifiers() : Qt::NoModifier;
    // The rebuild path skips the button's rules: finish reports the existing code with the name
    // now shown, which is the existing company's name.
    if (m_nombre.empty() && (held & Qt::ShiftModifier) && (held & Qt::ControlModifier) &&
        MSGNOYES("Se va a reconstruir completamente la base de datos.\rEste proceso implica un riesgo "
                        "importante de pérdida\rde datos, por lo que es muy aconsejable hacer una\rCOPIA DE "
                        "SEGURIDAD antes de proceder.\r\n\r\n¿Desea continuar?"_ansi))
        finish();
}

void TBaseCrearEmpresa::finish()
{
    if (OnCrear)
        OnCrear(code(), ALLTRIM(oNombre->xValue().text()));
    nModalResult = 1;
    Close();
}

void registerCreateCompanyDialog()
{
    registerFunction(EmpresaNames::createCompanyDialog, [](const Arguments &arguments) {
        auto *dialog = new TBaseCrearEmpresa(Application().activeForm());
        // The name is preset only when the first argument is text.
        if (!arguments.empty() && arguments[0].isText())
            dialog->setNombre(arguments[0].text());
        Value result;
        dialog->OnCrear = [&result](const std::string &code, const std::string &name) {
            // The result stays nil when the dialog is cancelled.
            result = Value(List{code, name});
        };
        dialog->ShowModal();
        return result;
    });
}
