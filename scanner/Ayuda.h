#pragma once
// The program's help page (F1 on any form): shown on the touch screen itself, since a kiosk
// has no desktop program to open a help file with. Esc or "Cerrar" closes it.
#include "touch/TMetroForm.h"

class QTextBrowser;
class TButtonEx;

class TAyuda : public TMetroForm
{
public:
    explicit TAyuda(QWidget *parentForm);

    QTextBrowser *oTexto = nullptr;
    TButtonEx *oBtnCerrar = nullptr;

private:
    void CreateForm();
};

// Makes F1 open the help page on every form of the program.
void installHelpPage();
