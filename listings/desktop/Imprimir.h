#pragma once
// The print-destination dialog: printer (with copies and collation), screen (preview),
// spreadsheet, or e-mail as a PDF when the printer object has an address.
#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TImprimir : public QDialog
{
public:
    explicit TImprimir(QWidget *parent = nullptr);

    // The screen chosen in the last dialog of the run.
    static bool lPantalla;

    QGroupBox *oGB2, *oGB1;
    QRadioButton *oPantalla, *oExcel;
    QPushButton *oBtnOk, *oBtnCancel;
    QRadioButton *oImpresora;
    QComboBox *oModelo;
    QPushButton *oBtnConfig;
    QGroupBox *oGB3;
    QLabel *oLabel1;
    QSpinBox *oCopias;
    QCheckBox *oIntercaladas;
    QRadioButton *oEMail;

    void FormInitialize();
    void UpdateConfig();
    void ModeloChange(int item);
    void BtnConfigClick();
    void SetDevice();

private:
    bool m_noPrinters = false;
};

// Saves the printer settings and asks where the listing goes. lExcel false disables the
// spreadsheet; none or true offer it, and the choice comes back in lExcel. False when
// cancelled (the settings are then restored). Without the dialog the answer is true.
bool IMPRIMIR(std::optional<bool> &lExcel, const std::string &printer = {}, bool lDialog = true);
