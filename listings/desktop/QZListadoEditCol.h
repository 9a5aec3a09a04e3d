#pragma once
// The dialog of one column of a listing definition. The content is checked against the
// listing's dataset as it is typed; "Aceptar" is enabled only while it is valid.
#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QZListado;

class QZListadoEditCol : public QDialog
{
public:
    // columns: how many columns the definition has, for the "#k" references.
    QZListadoEditCol(const QZListado &listing, int columns, QWidget *parent = nullptr);

    QLineEdit *oContenido;
    QToolButton *oContenidoBtn;
    QLineEdit *oTitulo;
    QSpinBox *oLongitud;
    QSpinBox *oDecimales;
    QLineEdit *oFormato;
    QButtonGroup *oAlineacion;  // 0 Izquierda, 1 Centrado, 2 Derecha
    QCheckBox *oMultilinea;
    QButtonGroup *oAgrupar;     // 0 No, 1 Inicio, 2 Final
    QCheckBox *oTotalizar;
    QLineEdit *oSuma;
    QLineEdit *oTotal;
    QPushButton *oBtnOk;
    QPushButton *oBtnCancel;
    std::string cTipo;

    // Sets the content as the value the field had on entering it.
    void setContenido(const std::string &content);
    // Validity as typed: pane colour and "Aceptar".
    bool checkContenido();
    // Leaving the field: a changed content that is a single field also gives the column
    // its type, size, decimals and heading.
    void ContenidoExit();
    void ContenidoBtnClick();
    void TotalizarChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QZListado &m_listing;
    int m_columns;
    std::string m_contentOnEntry;
};
