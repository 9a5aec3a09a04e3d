#pragma once
// The self-update wizard (touch form): asks, downloads the new installer with its
// progress, starts it and ends the program, or shows why the download failed.
#include "maintenance/TUpdateWizard.h"

class TButtonEx;

class TMurvexUpdate : public TUpdateWizard
{
public:
    explicit TMurvexUpdate(QWidget *parentForm = nullptr);

    TButtonEx *oBtnCancel = nullptr;

    void CreateForm();
    void BtnInstalarClick() override;

protected:
    bool FormKeyDown(int key) override;
};
