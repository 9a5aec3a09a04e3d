#pragma once
// The dialog of one group level of a listing definition: its expression, its heading (one
// expression per line), its subtotal label and whether it starts a new page.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QZListado;

class QZListadoEditGrupo : public QDialog
{
public:
    QZListadoEditGrupo(const QZListado &listing, int columns, QWidget *parent = nullptr);

    QLineEdit *oExpresion;
    QToolButton *oExpresionBtn;
    QPlainTextEdit *oContenido;
    QLineEdit *oTotales;
    QCheckBox *oPagina;
    QPushButton *oBtnOk;
    QPushButton *oBtnCancel;
    QToolButton *oBtnCampo;

    // Both panes show their state; "Aceptar" follows the expression.
    void ExpresionExit();
    void ExpresionBtnClick();
    void BtnCampoClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QZListado &m_listing;
    int m_columns;
};

// An expression checked against the listing's dataset the way the editor checks it: not
// empty and giving a value; "#k" references see a row of zeros.
bool editorExpressionValid(const QZListado &listing, const std::string &expression, int columns,
                           std::string *type = nullptr, bool *singleField = nullptr);
