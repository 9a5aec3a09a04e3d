/*
 * The price-list wizard. It builds the shared four pages on a 620-wide client with price-list
 * texts, then adds three buttons to the question page: update, later and do not update. Update
 * starts the download through the base's BtnOkClick. Later closes with result 2, and do-not-update
 * also ends with 2 through BtnCancelClick, after stopping any download. Install closes with result
 * 1 only when the PriceListUpdateFlow install succeeds; otherwise the flow has already moved to
 * the error page.
 */
#include "maintenance/TActualizarTarifas.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "kit/Colour.h"
#include "kit/TButtonEx.h"
#include "maintenance/UpdateFlow.h"

TActualizarTarifas::TActualizarTarifas(const PriceListInfo &info, QWidget *parentForm)
    : TUpdateWizard(parentForm, new PriceListUpdateFlow(info))
{
    CreateForm();
}

void TActualizarTarifas::CreateForm()
{
    cClassName = "TActualizarTarifas";
    buildPages(620, {"Actualizar tarifas",
                     "Hay una nueva lista de tarifas. ¿Desea instalarla ahora?"_ansi,
                     "Actualizar",
                     "Descargando las tarifas. Espere, por favor..."_ansi,
                     "Detener",
                     "La descarga ha terminado. Pulse Instalar para sustituir las tarifas actuales "
                                "por las nuevas."_ansi,
                     "Instalar",
                     "No se ha podido descargar:",
                     "Salir"});
    // Buttons at x 29, 225 and 419, each 172 wide, leave 29 units free at both edges: 419 + 172 =
    // 591, and 620 − 591 = 29.
    oBtnOk = makeButton(oPage1, "Actualizar", 29, acceptButtonText, acceptButtonPane, "Enter");
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };
    oBtnDespues = makeButton(oPage1, "Más tarde"_ansi, 225, rgbColour(148, 74, 7), rgbColour(183, 91, 9), "");
    oBtnDespues->OnClick = [this](TButtonEx *) { BtnDespuesClick(); };
    oBtnCancelar = makeButton(oPage1, "No actualizar", 419, cancelButtonText, cancelButtonPane, "Esc");
    oBtnCancelar->OnClick = [this](TButtonEx *) { BtnCancelClick(); };
}

void TActualizarTarifas::BtnInstalarClick()
{
    // The cast holds because the constructor hands the base a PriceListUpdateFlow. On failure,
    // install has already shown the error page, so the wizard stays open.
    if (static_cast<PriceListUpdateFlow *>(m_flow)->install()) {
        nModalResult = 1;
        Close();
    }
}

void TActualizarTarifas::BtnDespuesClick()
{
    nModalResult = 2;
    Close();
}

bool TActualizarTarifas::FormKeyDown(int key)
{
    // On the question page Escape means do not update; the base gives Escape no meaning there and
    // handles only Enter.
    if (m_flow->page() == UpdateFlow::Question && key == Qt::Key_Escape) {
        oBtnCancelar->click();
        return true;
    }
    return TUpdateWizard::FormKeyDown(key);
}
