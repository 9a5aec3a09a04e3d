#pragma once
// The dialog that asks the four-digit number of a new copy of a listing definition,
// proposing the one after the highest copy.
#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QZListado;

class QZListadoSaveAs : public QDialog
{
public:
    explicit QZListadoSaveAs(QZListado &listing, QWidget *parent = nullptr);

    QLabel *oBasename;
    QLineEdit *oArchivo;
    QPushButton *oBtnOk;
    QPushButton *oBtnCancel;
    QZListado &oListado;

    // "Aceptar" only for a number that names no copy yet.
    void ArchivoExit();
    // The number chosen, zero-filled.
    std::string number() const;
};

// Shows the dialog; the number chosen, or none when cancelled.
std::optional<std::string> askListingNumber(QZListado &listing);
