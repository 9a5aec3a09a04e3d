#pragma once
// The price-list wizard (touch form): offers a newer price list, downloads the archive
// with its progress and installs its database, or shows why it failed.
#include "maintenance/PriceListInfo.h"
#include "maintenance/TUpdateWizard.h"

class TButtonEx;

class TActualizarTarifas : public TUpdateWizard
{
public:
    explicit TActualizarTarifas(const PriceListInfo &info, QWidget *parentForm = nullptr);

    TButtonEx *oBtnDespues = nullptr;
    TButtonEx *oBtnCancelar = nullptr;

    void CreateForm();
    // Installs the downloaded database; closes the wizard when it is in place, otherwise
    // shows the failure on the error page.
    void BtnInstalarClick() override;
    void BtnDespuesClick();

protected:
    bool FormKeyDown(int key) override;
};
