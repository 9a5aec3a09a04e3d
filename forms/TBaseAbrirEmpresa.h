#pragma once
// The open-company dialog: the companies of the program folder by code and name, a
// two-digit code field that selects as it is typed, and the default-company box.
#include "common/Value.h"
#include "forms/TForm.h"

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class TBtnBmp;
class TListBox;
class TMaskEdit;

class TBaseAbrirEmpresa : public TForm
{
public:
    explicit TBaseAbrirEmpresa(QWidget *parentForm = nullptr);

    QGroupBox *oGroupBox1 = nullptr;
    TMaskEdit *oCodigo = nullptr;
    TMaskEdit *oNombre = nullptr;
    QCheckBox *oAbrirPorDefecto = nullptr;
    QGroupBox *oGroupBox2 = nullptr;
    TListBox *oEmpresas = nullptr;
    TBtnBmp *oBtnAbrir = nullptr;
    TBtnBmp *oBtnCancel = nullptr;

    // The default company's code when the dialog opened.
    std::string cDefault;
    // {code, name} of the companies; the open company object's when not set.
    std::function<List()> companies;
    // Told the chosen code when the dialog ends with "Abrir" (the form deletes itself when closed).
    std::function<void(const std::string &code)> OnAbrir;

    void CreateForm();
    void FormInitialize();
    void BtnAbrirClick();
    void Validar();
    void CodigoChange();
    bool CodigoKeyDown(int key);
    void EmpresasChange();
    void EmpresasDblClick();
    bool EmpresasChar(char ch);

    // The code in the field, two digits filled with "0"; empty for an empty field.
    std::string code() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::string itemCode(int row) const;
    bool m_selecting = false;
};

// Registers the dialog under its name (EmpresaNames::openCompanyDialog): (can default) ->
// the chosen code, or none when cancelled.
void registerOpenCompanyDialog();
