#pragma once
// The gift-list state picker: "< Ninguno >" and one button per state, stacked.
#include "touch/TMetroForm.h"

#include <functional>
#include <string>
#include <vector>

class TBevel;
class TButtonEx;

// The states offered: the INI entry (section GENERAL, "Estados") split at commas, parts
// kept as written. An empty entry gives the last list an entry gave during the run, or
// the defaults "SIN CONFIRMAR", "APARTADO", "PEDIDO".
std::vector<std::string> estadosFromEntry(const std::string &entry);
// Reads the entry from the program's INI file.
std::vector<std::string> estadosList();
// Forgets the list remembered from the entry (tests).
void forgetEstados();

// Form height in pixels for the given number of buttons ("< Ninguno >" included): 90 design
// units each, at most the monitor's height.
int inputEstadoHeight(int buttons, int monitorHeight);

class TInputEstado : public TMetroForm
{
public:
    TInputEstado(QWidget *parentForm, const std::string &estado);

    std::string cEstado;
    TBevel *oBevel1 = nullptr;
    TButtonEx *oBtnNone = nullptr;
    std::vector<TButtonEx *> aButtons;  // the state buttons, in list order

    void WMDisplayChange(int width, int height);
    void BtnEstado(TButtonEx *button);

    // Raised with the chosen state before the form closes.
    std::function<void(const std::string &)> OnChoose;

private:
    void CreateForm();
    void FormInitialize();
};

// Shows the picker over the parent and answers the chosen state; the current one when the
// picker was closed without a choice.
std::string INPUTESTADO(QWidget *parentForm, const std::string &estado);
