#pragma once
// The create-company dialog of a program with several companies: a new two-digit code and
// a name. An existing code is refused, except for the rebuild of that company asked for
// with Shift and Ctrl held when the code field is left.
#include "common/Value.h"
#include "forms/TForm.h"

#include <functional>
#include <string>

class QGroupBox;
class TBtnBmp;
class TMaskEdit;

class TBaseCrearEmpresa : public TForm
{
public:
    explicit TBaseCrearEmpresa(QWidget *parentForm = nullptr);

    QGroupBox *oGroupBox1 = nullptr;
    TMaskEdit *oCodigo = nullptr;
    TMaskEdit *oNombre = nullptr;
    TBtnBmp *oBtnCrear = nullptr;
    TBtnBmp *oBtnCancel = nullptr;

    // The existing companies as {code, name}.
    List aEmpresas;
    // {code, name} of the companies; the open company object's when not set.
    std::function<List()> companies;
    // Told {code, name} when the dialog ends with "Crear" (the form deletes itself when closed).
    std::function<void(const std::string &code, const std::string &name)> OnCrear;
    // Which modifier keys are held; replaceable for tests.
    std::function<Qt::KeyboardModifiers()> heldModifiers;

    const std::string &cNombre() const { return m_nombre; }
    void setNombre(const std::string &name);

    void CreateForm();
    void FormInitialize();
    void Validar();
    void CodigoChange();
    void CodigoExit();
    void NombreChange();

    // The code in the field, two digits filled with "0"; empty for an empty field.
    std::string code() const;
    // The name of the existing company of the code; none when there is none.
    std::optional<std::string> existingName(const std::string &code) const;

private:
    void finish();
    std::string m_nombre;
};

// Registers the dialog under its name (EmpresaNames::createCompanyDialog): (preset name) ->
// {code, name}, or none when cancelled.
void registerCreateCompanyDialog();
