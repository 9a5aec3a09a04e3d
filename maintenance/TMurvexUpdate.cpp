/*
 * The self-update wizard. It builds the shared pages on a 500-wide client with program-update
 * texts and two buttons on the question page: update and cancel. Install hands over to
 * ProgramUpdateFlow::install, which starts the installer and calls the end-application hook on
 * success. On failure the flow moves to the error page, so this wizard sets no modal result when
 * installing.
 */
#include "maintenance/TMurvexUpdate.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "kit/TButtonEx.h"
#include "maintenance/UpdateFlow.h"

TMurvexUpdate::TMurvexUpdate(QWidget *parentForm) : TUpdateWizard(parentForm, new ProgramUpdateFlow)
{
    CreateForm();
}

void TMurvexUpdate::CreateForm()
{
    cClassName = "TMurvexUpdate";
    buildPages(500, {"Actualizar Murvex"_ansi,
                     "Hay una nueva versión del programa. ¿Desea instalarla ahora?"_ansi,
                     "Actualizar",
                     "Descargando la nueva versión. Espere, por favor..."_ansi,
                     "Detener",
                     "La descarga ha terminado. Pulse Instalar para cerrar el programa e instalar la "
                                "nueva versión."_ansi,
                     "Instalar",
                     "No se ha podido descargar:",
                     "Salir"});
    // At x 57 and 271, each 172 wide, the pair keeps 57-unit margins on both sides: 271 + 172 =
    // 443, and 500 − 443 = 57.
    oBtnOk = makeButton(oPage1, "Actualizar", 57, acceptButtonText, acceptButtonPane, "Enter");
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };
    oBtnCancel = makeButton(oPage1, "Cancelar", 271, cancelButtonText, cancelButtonPane, "Esc");
    oBtnCancel->OnClick = [this](TButtonEx *) { BtnCancelClick(); };
}

void TMurvexUpdate::BtnInstalarClick()
{
    // The cast holds because the constructor passes a ProgramUpdateFlow. The result is ignored
    // because a failure has already moved the flow to the error page.
    static_cast<ProgramUpdateFlow *>(m_flow)->install();
}

bool TMurvexUpdate::FormKeyDown(int key)
{
    // Escape on the question page cancels, the same as the cancel button.
    if (m_flow->page() == UpdateFlow::Question && key == Qt::Key_Escape) {
        oBtnCancel->click();
        return true;
    }
    return TUpdateWizard::FormKeyDown(key);
}
