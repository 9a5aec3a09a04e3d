/*
 * Builds the dialog for one group level. Every change to the expression or heading reruns
 * ExpresionExit, which checks the expression and each heading line through validGroupExpression.
 * Aceptar follows only the expression; the heading's state only colours its pane. The field picker
 * inserts ":name" into either edit, and F2 in the heading does the same. The caller reads the
 * widgets after exec returns 1.
 */
#include "listings/desktop/QZListadoEditGrupo.h"

#include "common/Ansi.h"
#include "common/Scaling.h"
#include "kit/Layout.h"
#include "common/TextProcs.h"
#include "kit/Pictures.h"
#include "listings/GroupChecks.h"
#include "listings/QZListado.h"
#include "listings/desktop/ExpressionPane.h"
#include "listings/desktop/QZListadoCampos.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

QZListadoEditGrupo::QZListadoEditGrupo(const QZListado &listing, int columns, QWidget *parent)
    : QDialog(parent), m_listing(listing), m_columns(columns)
{
    setWindowTitle(toQt("Grupo del listado"));
    setFixedSize(SCALE(575), SCALE(240));
    auto *group = place(new QGroupBox(toQt("Grupo"), this), 8, 8, 558, 194);
    place(new QLabel(QString::fromUtf8("Expresión"), group), 16, 28, 80, 18);
    place(new QLabel(toQt("Contenido"), group), 16, 56, 60, 18);
    place(new QLabel(toQt("Texto totales"), group), 16, 128, 80, 18);
    oExpresion = place(new QLineEdit(group), 100, 28, 420, 20);
    oExpresion->setMaxLength(60);
    oExpresionBtn = place(new QToolButton(group), 522, 28, 20, 20);
    setButtonPicture(oExpresionBtn, "EditBuscar");
    oContenido = place(new QPlainTextEdit(group), 100, 56, 442, 62);
    // The total text starts as "Subtotal" for a new group; GruposEdit overwrites it when editing.
    oTotales = place(new QLineEdit(toQt("Subtotal"), group), 100, 128, 442, 20);
    oTotales->setMaxLength(1024);
    oPagina = place(new QCheckBox(QString::fromUtf8("Saltar página"), group), 16, 160, 98, 18);
    oPagina->setLayoutDirection(Qt::RightToLeft);
    // The picker button takes no focus, so the heading keeps its cursor for the insertion.
    oBtnCampo = place(new QToolButton(group), 76, 56, 20, 20);
    oBtnCampo->setText("...");
    oBtnCampo->setToolTip(toQt("Buscar campo  (F2)"));
    oBtnCampo->setFocusPolicy(Qt::NoFocus);
    oBtnOk = place(new QPushButton(toQt("Aceptar"), this), 376, 208, 90, 25);
    oBtnCancel = place(new QPushButton(toQt("Cancelar"), this), 476, 208, 90, 25);
    oBtnOk->setEnabled(false);
    oBtnOk->setDefault(true);

    connect(oBtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both edits recheck on every change, so the state is always current.
    connect(oExpresion, &QLineEdit::textChanged, this, [this] { ExpresionExit(); });
    connect(oContenido, &QPlainTextEdit::textChanged, this, [this] { ExpresionExit(); });
    connect(oExpresionBtn, &QToolButton::clicked, this, [this] { ExpresionBtnClick(); });
    connect(oBtnCampo, &QToolButton::clicked, this, [this] { BtnCampoClick(); });
    oContenido->installEventFilter(this);
    // Sets the colours and disables Aceptar for the empty expression.
    ExpresionExit();
}

// Checked as a run checks them: the expression and each heading line on the first record
// with no row. The expression must also be there; a heading may be empty.
void QZListadoEditGrupo::ExpresionExit()
{
    CompiledExpression compiled;
    const std::string expression = ALLTRIM(fromQt(oExpresion->text()));
    const bool expressionValid = !expression.empty() && validGroupExpression(m_listing, expression, compiled);
    bool contentValid = true;
    // Checking stops at the first invalid line; the compiled result is reused only as scratch.
    for (const std::string &line : groupHeadingLines(fromQt(oContenido->toPlainText())))
        if (!(contentValid = validGroupExpression(m_listing, line, compiled)))
            break;
    showExpressionState(oExpresion, expressionValid);
    showExpressionState(oContenido, contentValid);
    // An invalid heading does not block Aceptar.
    oBtnOk->setEnabled(expressionValid);
}

void QZListadoEditGrupo::ExpresionBtnClick()
{
    const int start = oExpresion->selectionStart();
    const int length = oExpresion->selectedText().size();
    const std::optional<std::string> field = QZListadoCampos::choose(m_listing, this);
    if (!field)
        return;
    QString text = oExpresion->text();
    // Replaces the selection or inserts at the cursor; setText emits textChanged, which rechecks
    // the expression.
    text.replace(start >= 0 ? start : oExpresion->cursorPosition(), start >= 0 ? length : 0, ":" + toQt(*field));
    oExpresion->setText(text);
}

void QZListadoEditGrupo::BtnCampoClick()
{
    const std::optional<std::string> field = QZListadoCampos::choose(m_listing, this);
    // Inserts at the heading's cursor, replacing any selection, and the text change triggers a
    // recheck.
    if (field)
        oContenido->textCursor().insertText(":" + toQt(*field));
}

bool QZListadoEditGrupo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == oContenido && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // F2 without Shift or Ctrl opens the picker; returning true keeps the key from reaching
        // the edit.
        if (key->key() == Qt::Key_F2 && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            BtnCampoClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
