/*
 * Builds the dialog for one listing column and keeps its content expression checked against the
 * listing. checkContenido runs on every keystroke and enables Aceptar only while
 * editorExpressionValid accepts the text. ContenidoExit runs when editing ends or a field is
 * picked; if the content changed since focus-in, it sets cTipo from the expression's type and, for
 * a single dataset field, copies that field's SQL length, decimals and name. The caller reads the
 * widgets and cTipo after exec returns 1.
 */
#include "listings/desktop/QZListadoEditCol.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Scaling.h"
#include "common/TextProcs.h"
#include "kit/Layout.h"
#include "kit/Pictures.h"
#include "listings/QZListado.h"
#include "listings/desktop/ExpressionPane.h"
#include "listings/desktop/QZListadoCampos.h"
#include "listings/desktop/QZListadoEditGrupo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

QButtonGroup *radioMenu(QWidget *parent, int x, int y, int width, std::initializer_list<const char *> captions)
{
    // Button ids follow caption order from 0, and the first button starts checked.
    auto *group = new QButtonGroup(parent);
    auto *row = place(new QWidget(parent), x, y, width, 18);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    int id = 0;
    for (const char *caption : captions) {
        auto *button = new QRadioButton(toQt(caption), row);
        layout->addWidget(button);
        group->addButton(button, id++);
    }
    group->button(0)->setChecked(true);
    return group;
}

}  // namespace

bool editorExpressionValid(const QZListado &listing, const std::string &expression, int columns, std::string *type,
                           bool *singleField)
{
    const std::string trimmed = ALLTRIM(expression);
    // Empty or blank text fails without compiling and leaves type and singleField unchanged.
    if (trimmed.empty())
        return false;
    // The expression is checked against a row of zero values, one per column, so "#k" references
    // up to the column count compile; a negative count gives an empty row.
    const Row zeros(size_t(std::max(columns, 0)), Value(0));
    CompiledExpression compiled;
    std::string letter;
    const bool valid = listing.ValidarExpresion(trimmed, compiled, letter, &zeros, 0);
    if (type)
        *type = letter;
    // Only an expression compiled to the Field form with a non-zero field number counts as a
    // single field.
    if (singleField)
        *singleField = compiled.form == CompiledExpression::Form::Field ? compiled.number : 0;
    return valid;
}

QZListadoEditCol::QZListadoEditCol(const QZListado &listing, int columns, QWidget *parent)
    : QDialog(parent), m_listing(listing), m_columns(columns)
{
    setWindowTitle(toQt("Columna del listado"));
    setFixedSize(SCALE(575), SCALE(285));
    auto *group = place(new QGroupBox(toQt("Columna"), this), 8, 8, 558, 233);
    struct Caption
    {
        const char *text;
        int x, y;
    };
    for (const Caption &c : {Caption{"Contenido", 16, 32}, Caption{"Encabezado", 16, 60}, Caption{"Tamaño"_ansi, 16, 88},
                             Caption{"Decimales", 166, 88}, Caption{"Formato", 288, 88}, Caption{"Alineación"_ansi, 16, 116},
                             Caption{"Agrupar", 16, 144}, Caption{"Suma", 144, 174}, Caption{"Total", 144, 198}})
        place(new QLabel(toQt(c.text), group), c.x, c.y - 4, c.x == 166 ? 66 : 82, 18);
    oContenido = place(new QLineEdit(group), 100, 28, 420, 20);
    oContenido->setMaxLength(1024);
    oContenidoBtn = place(new QToolButton(group), 522, 28, 20, 20);
    setButtonPicture(oContenidoBtn, "EditBuscar");
    oTitulo = place(new QLineEdit(group), 100, 56, 442, 20);
    oTitulo->setMaxLength(60);
    oLongitud = place(new QSpinBox(group), 100, 84, 50, 20);
    // Length ranges from 0 to 999, which is why ContenidoExit uses 60 for longer SQL fields.
    oLongitud->setRange(0, 999);
    oDecimales = place(new QSpinBox(group), 236, 84, 46, 20);
    oDecimales->setRange(0, 99);
    oFormato = place(new QLineEdit(group), 340, 84, 202, 20);
    oFormato->setMaxLength(1024);
    oAlineacion = radioMenu(group, 100, 112, 250, {"Izquierda", "Centrado", "Derecha"});
    oMultilinea = place(new QCheckBox(QString::fromUtf8("Multilínea"), group), 360, 113, 100, 18);
    oAgrupar = radioMenu(group, 100, 140, 170, {"No", "Inicio", "Final"});
    oTotalizar = place(new QCheckBox(toQt("Totalizar"), group), 16, 172, 98, 18);
    // Right-to-left puts the checkbox after its caption, lining up with the edits.
    oTotalizar->setLayoutDirection(Qt::RightToLeft);
    oSuma = place(new QLineEdit(group), 192, 170, 350, 20);
    oTotal = place(new QLineEdit(group), 192, 194, 350, 20);
    oSuma->setMaxLength(1024);
    oTotal->setMaxLength(1024);
    oBtnOk = place(new QPushButton(toQt("Aceptar"), this), 376, 250, 90, 25);
    oBtnCancel = place(new QPushButton(toQt("Cancelar"), this), 476, 250, 90, 25);
    oBtnOk->setEnabled(false);
    oBtnOk->setDefault(true);

    connect(oBtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(oContenido, &QLineEdit::textChanged, this, [this] { checkContenido(); });
    connect(oContenido, &QLineEdit::editingFinished, this, [this] { ContenidoExit(); });
    connect(oContenidoBtn, &QToolButton::clicked, this, [this] { ContenidoBtnClick(); });
    connect(oTotalizar, &QCheckBox::toggled, this, [this] { TotalizarChange(); });
    oContenido->installEventFilter(this);
    TotalizarChange();
    // Sets the enabled state of the sum and total edits and of Aceptar for the empty dialog.
    checkContenido();
}

void QZListadoEditCol::setContenido(const std::string &content)
{
    oContenido->setText(toQt(content));
    // Recording the loaded text as the entry value keeps ContenidoExit from overwriting the type,
    // size and heading read from the grid.
    m_contentOnEntry = content;
    checkContenido();
}

bool QZListadoEditCol::checkContenido()
{
    const bool valid = editorExpressionValid(m_listing, fromQt(oContenido->text()), m_columns);
    showExpressionState(oContenido, valid);
    oBtnOk->setEnabled(valid);
    return valid;
}

void QZListadoEditCol::ContenidoExit()
{
    const std::string content = fromQt(oContenido->text());
    std::string type;
    bool single = false;
    const bool valid = editorExpressionValid(m_listing, content, m_columns, &type, &single);
    // Invalid or unchanged content leaves cTipo and the size fields as they are.
    if (valid && content != m_contentOnEntry) {
        const std::string trimmed = ALLTRIM(content);
        if (single && m_listing.oDataset) {
            CompiledExpression compiled;
            std::string letter;
            // Compiled again without a row only to get the field number, which is 1-based in the
            // dataset's field list.
            m_listing.ValidarExpresion(trimmed, compiled, letter, nullptr, 0);
            const ListingField &field = m_listing.oDataset->Fields()[size_t(compiled.number - 1)];
            // Longer fields than the spin box allows get length 60.
            oLongitud->setValue(field.nSqlLen > 999 ? 60 : field.nSqlLen);
            oDecimales->setValue(field.nSqlDec);
            const size_t point = trimmed.find('.');
            // The heading is the text after the first dot, else after the colon:
            // ":CLIENTES.NOMBRE" and ":NOMBRE" both give "NOMBRE"; with neither, find returns
            // npos, npos + 1 wraps to 0 and the whole text is used.
            oTitulo->setText(toQt(trimmed.substr(point != std::string::npos ? point + 1 : trimmed.find(':') + 1)));
        }
        // Only numeric columns keep decimals.
        if (type != "N")
            oDecimales->setValue(0);
        cTipo = type;
    }
    // Always records the current text, so leaving again without a change does nothing.
    m_contentOnEntry = content;
    checkContenido();
}

void QZListadoEditCol::ContenidoBtnClick()
{
    // selectionStart is -1 when nothing is selected; then the field is inserted at the cursor
    // instead of replacing a selection.
    const int start = oContenido->selectionStart();
    const int length = oContenido->selectedText().size();
    const std::optional<std::string> field = QZListadoCampos::choose(m_listing, this);
    if (!field)
        return;
    QString text = oContenido->text();
    const int at = start >= 0 ? start : oContenido->cursorPosition();
    // With "A+B" and B selected, picking NOMBRE gives "A+:NOMBRE".
    text.replace(at, start >= 0 ? length : 0, ":" + toQt(*field));
    oContenido->setText(text);
    // Applies the picked field at once, as if the user had left the edit.
    ContenidoExit();
}

void QZListadoEditCol::TotalizarChange()
{
    oSuma->setEnabled(oTotalizar->isChecked());
    oTotal->setEnabled(oTotalizar->isChecked());
}

bool QZListadoEditCol::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == oContenido && event->type() == QEvent::FocusIn)
        m_contentOnEntry = fromQt(oContenido->text());
    return QDialog::eventFilter(watched, event);
}
