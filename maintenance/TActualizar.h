#pragma once
// The install dialog of the desktop update: the release notes of the offered version and
// three choices: install now, install later, do not install.
#include "forms/TForm.h"

#include <functional>
#include <string>

class QPlainTextEdit;
class TBtnBmp;
class TLabel;

class TActualizar : public TForm
{
public:
    explicit TActualizar(QWidget *parentForm = nullptr);

    TLabel *oLabel1 = nullptr;
    QPlainTextEdit *oMejoras = nullptr;
    TBtnBmp *oBtnInstall = nullptr;
    TBtnBmp *oBtnLater = nullptr;
    TBtnBmp *oBtnCancel = nullptr;

    // The yes/no question before not installing; replaceable for tests.
    std::function<bool(const std::string &question)> ask;

    void CreateForm();
    void FormInitialize() {}
    void BtnCancelClick();
    void BtnLaterClick();
};

// Shows the dialog with the notes over the main form; its modal result (1: install now).
int showInstallDialog(const std::string &notes);
