#include "listings/desktop/QZListadoEdit.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/NumberText.h"
#include "common/PathProcs.h"
#include "common/Scaling.h"
#include "common/TextProcs.h"
#include "forms/MsgProgress.h"
#include "listings/QZListado.h"
#include "listings/desktop/QZListadoEditCol.h"
#include "listings/desktop/QZListadoEditGrupo.h"
#include "listings/desktop/QZListadoSelect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cstdio>

std::function<bool(QWidget *, const std::string &)> QZListadoEdit::askDelete = [](QWidget *parent, const std::string &q) {
    return QZListadoSelect::askYesNo(parent, q);
};

namespace {

constexpr size_t sumWidth = 1024;
const std::string yes = "Sí"_ansi;
const std::string no = "No";

template <class Widget>
Widget *place(Widget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(SCALE(x), SCALE(y), SCALE(width), SCALE(height));
    return widget;
}

std::string yesNo(bool value)
{
    return value ? yes : no;
}

bool startsWithS(const std::string &cell)
{
    return !cell.empty() && (cell[0] == 'S' || cell[0] == 's');
}

std::string wholeNumber(double value)
{
    return numberToText(static_cast<double>(static_cast<long long>(value)));
}

// "N10, 2" -> type "N", length 10, decimals 2.
void readSize(const std::string &size, std::string &type, double &length, double &decimals)
{
    type = size.empty() ? "C" : size.substr(0, 1);
    const std::string rest = size.size() > 1 ? size.substr(1) : std::string();
    const size_t comma = rest.find(',');
    length = VAL(rest.substr(0, comma));
    decimals = comma == std::string::npos ? 0 : VAL(ALLTRIM(rest.substr(comma + 1)));
}

std::string sumOf(const std::string &cell)
{
    std::string sum = cell.size() > 2 ? cell.substr(2, sumWidth) : std::string();
    sum.erase(sum.find_last_not_of(' ') + 1);
    return sum;
}

std::string totalOf(const std::string &cell)
{
    return cell.size() > 2 + sumWidth ? cell.substr(2 + sumWidth) : std::string();
}

QZListadoEdit::ColumnCells cellsOf(const QZListadoColumna &column)
{
    std::string size = column.Tipo.substr(0, 1) + wholeNumber(column.Longitud);
    if (column.Decimales != 0)
        size += ", " + wholeNumber(column.Decimales);
    std::string sum = column.Suma;
    sum.resize(std::max(sum.size(), sumWidth), ' ');
    return {column.Contenido, column.Titulo, size, column.Formato, column.Alineacion, yesNo(column.Multilinea),
            column.Agrupar, yesNo(column.Totalizar) + sum + column.Total};
}

QZListadoColumna columnOf(const QZListadoEdit::ColumnCells &cells)
{
    QZListadoColumna column;
    column.Contenido = cells[0];
    column.Titulo = cells[1];
    readSize(cells[2], column.Tipo, column.Longitud, column.Decimales);
    column.Formato = cells[3];
    column.Alineacion = cells[4].substr(0, 1);
    column.Multilinea = startsWithS(cells[5]);
    column.Agrupar = cells[6].substr(0, 1);
    column.Totalizar = startsWithS(cells[7]);
    column.Suma = sumOf(cells[7]);
    column.Total = totalOf(cells[7]);
    return column;
}

QTableWidget *transposedGrid(QWidget *parent, int rows, int rowHeight)
{
    auto *grid = place(new QTableWidget(rows, 0, parent), 92, 4, 634, 202);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(SCALE(rowHeight));
    grid->horizontalHeader()->setFixedHeight(SCALE(12));
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void rowCaptions(QWidget *page, std::initializer_list<const char *> captions)
{
    int y = 20;
    for (const char *caption : captions) {
        place(new QLabel(QString::fromUtf8(caption), page), 12, y - 4 + 4, 78, 18);
        y += 20;
    }
}

QToolButton *flatButton(QWidget *page, int x, const char *symbol, const char *toolTip)
{
    auto *button = place(new QToolButton(page), x, 180, 25, 25);
    button->setText(symbol);
    button->setToolTip(QString::fromUtf8(toolTip));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

std::string escapeControls(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[5];
                std::snprintf(code, sizeof code, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string unescapeControls(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r')
            out += '\r';
        else if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == 'x' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            out += char(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else
            out += next;
    }
    return out;
}

std::string QZListadoEdit::columnCellShown(int row, const std::string &cell)
{
    switch (row) {
    case 2: return cell.size() > 1 ? cell.substr(1) : std::string();
    case 4: return cell == "C" ? "Centrado" : cell == "R" ? "Derecha" : "Izquierda";
    case 5:
    case 7: return cell.substr(0, 2);
    case 6: return cell == "I" ? "Inicio" : cell == "F" ? "Final" : "No";
    default: return cell;
    }
}

QZListadoEdit::QZListadoEdit(QZListado &listing, QWidget *parent) : QDialog(parent), oListado(listing)
{
    setWindowTitle(toQt("Formato de listado"));
    setFixedSize(SCALE(749), SCALE(414));
    auto *group = place(new QGroupBox(toQt("Formato de listado"), this), 8, 8, 734, 118);
    place(new QLabel(QString::fromUtf8("Descripción"), group), 12, 28, 76, 18);
    place(new QLabel(toQt("Encabezado"), group), 12, 56, 76, 18);
    place(new QLabel(toQt("Texto totales"), group), 12, 84, 76, 18);
    oDescripcion = place(new QLineEdit(group), 88, 28, 626, 20);
    oTitulo = place(new QLineEdit(group), 88, 56, 626, 20);
    oTextoTotales = place(new QLineEdit(group), 88, 84, 334, 20);
    for (QLineEdit *edit : {oDescripcion, oTitulo, oTextoTotales})
        edit->setMaxLength(60);

    oFolder1 = place(new QTabWidget(this), 8, 136, 734, 235);
    auto *columnsPage = new QWidget;
    auto *groupsPage = new QWidget;
    oFolder1->addTab(columnsPage, toQt("Columnas"));
    oFolder1->addTab(groupsPage, toQt("Grupos"));
    rowCaptions(columnsPage, {"Contenido", "Encabezado", "Tamaño", "Formato", "Alineación", "Multilínea", "Agrupar", "Totalizar"});
    oBtnAdd1 = flatButton(columnsPage, 8, "+", "Añadir columna  (Insert)");
    oBtnDel1 = flatButton(columnsPage, 34, "-", "Eliminar columna  (Supr)");
    oBtnEdit1 = flatButton(columnsPage, 60, "...", "Modificar columna  (Enter)");
    oColumnas = transposedGrid(columnsPage, 8, 20);
    rowCaptions(groupsPage, {"Expresión", "Contenido", "Texto totales", "Saltar página"});
    oBtnAdd2 = flatButton(groupsPage, 8, "+", "Añadir grupo  (Insert)");
    oBtnDel2 = flatButton(groupsPage, 34, "-", "Eliminar grupo  (Supr)");
    oBtnEdit2 = flatButton(groupsPage, 60, "...", "Modificar grupo  (Enter)");
    oGrupos = transposedGrid(groupsPage, 4, 20);

    oBtnSave = place(new QPushButton(toQt("&Guardar"), this), 432, 380, 90, 25);
    oBtnSaveAs = place(new QPushButton(toQt("Guardar &como..."), this), 528, 380, 118, 25);
    oBtnCancel = place(new QPushButton(toQt("Cancelar"), this), 652, 380, 90, 25);

    connect(oBtnAdd1, &QToolButton::clicked, this, [this] { ColumnasEdit(true); });
    connect(oBtnDel1, &QToolButton::clicked, this, [this] { ColumnasDelete(oColumnas); });
    connect(oBtnEdit1, &QToolButton::clicked, this, [this] { ColumnasEdit(false); });
    connect(oBtnAdd2, &QToolButton::clicked, this, [this] { GruposEdit(true); });
    connect(oBtnDel2, &QToolButton::clicked, this, [this] { ColumnasDelete(oGrupos); });
    connect(oBtnEdit2, &QToolButton::clicked, this, [this] { GruposEdit(false); });
    connect(oColumnas, &QTableWidget::cellDoubleClicked, this, [this] { ColumnasEdit(false); });
    connect(oGrupos, &QTableWidget::cellDoubleClicked, this, [this] { GruposEdit(false); });
    connect(oBtnSave, &QPushButton::clicked, this, [this] {
        BtnSaveClick();
        done(1);
    });
    connect(oBtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(oDescripcion, &QLineEdit::editingFinished, this, [this] { DescripcionExit(); });
    oColumnas->installEventFilter(this);
    oGrupos->installEventFilter(this);
    oDescripcion->installEventFilter(this);
    FormInitialize();
}

void QZListadoEdit::FormInitialize()
{
    if (!oListado.cFile.empty()) {
        setWindowTitle(windowTitle() + toQt("  -  " + oListado.cFile));
        if (EXTRACTEXT(oListado.cFile).empty())
            oBtnSave->setEnabled(false);
    }
    if (oListado.oDataset)
        MODALMESSAGE("Se está abriendo el formato de listado.\n\nPor favor, espere..."_ansi, {}, {},
                     [this](TForm *) { oListado.oDataset->Open(); });
    oDescripcion->setText(toQt(oListado.Descripcion));
    oTitulo->setText(toQt(oListado.Titulo));
    oTextoTotales->setText(toQt(oListado.Totales));
    m_descriptionOnEntry = oListado.Descripcion;
    for (const QZListadoColumna &column : oListado.aColumnas)
        aColumnCells.push_back(cellsOf(column));
    for (const QZListadoGrupo &level : oListado.aGrupos)
        aGroupCells.push_back({level.Expresion, escapeControls(level.Contenido), level.Totales, yesNo(level.Pagina)});
    reloadColumns();
    reloadGroups();
}

void QZListadoEdit::reloadColumns()
{
    const int current = oColumnas->currentColumn();
    oColumnas->setColumnCount(int(aColumnCells.size()));
    for (int c = 0; c < int(aColumnCells.size()); ++c) {
        oColumnas->setColumnWidth(c, SCALE(120));
        oColumnas->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        for (int r = 0; r < 8; ++r) {
            auto *item = new QTableWidgetItem(toQt(columnCellShown(r, aColumnCells[size_t(c)][size_t(r)])));
            item->setTextAlignment(r == 2 || r >= 4 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            oColumnas->setItem(r, c, item);
        }
    }
    if (current >= 0 && current < oColumnas->columnCount())
        oColumnas->setCurrentCell(std::max(oColumnas->currentRow(), 0), current);
}

void QZListadoEdit::reloadGroups()
{
    const int current = oGrupos->currentColumn();
    oGrupos->setColumnCount(int(aGroupCells.size()));
    for (int c = 0; c < int(aGroupCells.size()); ++c) {
        oGrupos->setColumnWidth(c, SCALE(200));
        oGrupos->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        for (int r = 0; r < 4; ++r) {
            const std::string &cell = aGroupCells[size_t(c)][size_t(r)];
            auto *item = new QTableWidgetItem(toQt(r == 3 ? cell.substr(0, 2) : cell));
            item->setTextAlignment(r == 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            oGrupos->setItem(r, c, item);
        }
    }
    if (current >= 0 && current < oGrupos->columnCount())
        oGrupos->setCurrentCell(std::max(oGrupos->currentRow(), 0), current);
}

void QZListadoEdit::DescripcionExit()
{
    const std::string description = fromQt(oDescripcion->text());
    if (!description.empty() && description != m_descriptionOnEntry)
        oTitulo->setText(oDescripcion->text());
    m_descriptionOnEntry = description;
}

void QZListadoEdit::ColumnasEdit(bool add)
{
    const int current = oColumnas->currentColumn();
    add = add || current < 0 || aColumnCells.empty();
    QZListadoEditCol dialog(oListado, int(aColumnCells.size()) + (add ? 1 : 0), this);
    if (!add) {
        const ColumnCells &cells = aColumnCells[size_t(current)];
        std::string type;
        double length = 0, decimals = 0;
        readSize(cells[2], type, length, decimals);
        dialog.setContenido(cells[0]);
        dialog.oTitulo->setText(toQt(cells[1]));
        dialog.cTipo = type;
        dialog.oLongitud->setValue(int(length));
        dialog.oDecimales->setValue(int(decimals));
        dialog.oFormato->setText(toQt(cells[3]));
        dialog.oAlineacion->button(cells[4] == "C" ? 1 : cells[4] == "R" ? 2 : 0)->setChecked(true);
        dialog.oMultilinea->setChecked(startsWithS(cells[5]));
        dialog.oAgrupar->button(cells[6] == "I" ? 1 : cells[6] == "F" ? 2 : 0)->setChecked(true);
        dialog.oTotalizar->setChecked(startsWithS(cells[7]));
        dialog.oSuma->setText(toQt(sumOf(cells[7])));
        dialog.oTotal->setText(toQt(totalOf(cells[7])));
        dialog.TotalizarChange();
    }
    if (dialog.exec() != 1)
        return;
    int column = current;
    if (add) {
        aColumnCells.emplace_back();
        column = int(aColumnCells.size()) - 1;
    }
    QZListadoColumna edited;
    edited.Contenido = fromQt(dialog.oContenido->text());
    edited.Titulo = fromQt(dialog.oTitulo->text());
    edited.Tipo = dialog.cTipo.empty() ? "C" : dialog.cTipo.substr(0, 1);
    edited.Longitud = dialog.oLongitud->value();
    edited.Decimales = dialog.oDecimales->value();
    edited.Formato = fromQt(dialog.oFormato->text());
    edited.Alineacion = std::string(1, "LCR"[std::max(dialog.oAlineacion->checkedId(), 0)]);
    edited.Multilinea = dialog.oMultilinea->isChecked();
    edited.Agrupar = std::string(1, "NIF"[std::max(dialog.oAgrupar->checkedId(), 0)]);
    edited.Totalizar = dialog.oTotalizar->isChecked();
    edited.Suma = fromQt(dialog.oSuma->text());
    edited.Total = fromQt(dialog.oTotal->text());
    aColumnCells[size_t(column)] = cellsOf(edited);
    reloadColumns();
    oColumnas->setCurrentCell(std::max(oColumnas->currentRow(), 0), column);
}

void QZListadoEdit::GruposEdit(bool add)
{
    const int current = oGrupos->currentColumn();
    add = add || current < 0 || aGroupCells.empty();
    QZListadoEditGrupo dialog(oListado, int(aColumnCells.size()), this);
    if (!add) {
        const GroupCells &cells = aGroupCells[size_t(current)];
        dialog.oExpresion->setText(toQt(cells[0]));
        dialog.oContenido->setPlainText(toQt(unescapeControls(cells[1])).replace("\r\n", "\n"));
        dialog.oTotales->setText(toQt(cells[2]));
        dialog.oPagina->setChecked(startsWithS(cells[3]));
        dialog.ExpresionExit();
    }
    if (dialog.exec() != 1)
        return;
    int column = current;
    if (add) {
        aGroupCells.emplace_back();
        column = int(aGroupCells.size()) - 1;
    }
    const std::string content = fromQt(dialog.oContenido->toPlainText().replace("\n", "\r\n"));
    aGroupCells[size_t(column)] = {fromQt(dialog.oExpresion->text()), escapeControls(content),
                                   fromQt(dialog.oTotales->text()), yesNo(dialog.oPagina->isChecked())};
    reloadGroups();
    oGrupos->setCurrentCell(std::max(oGrupos->currentRow(), 0), column);
}

void QZListadoEdit::ColumnasDelete(QTableWidget *grid)
{
    const int current = grid->currentColumn();
    const size_t count = grid == oColumnas ? aColumnCells.size() : aGroupCells.size();
    if (current < 0 || size_t(current) >= count)
        return;
    if (!askDelete(this, "¿ Desea eliminar esta columna ?"_ansi))
        return;
    if (grid == oColumnas) {
        aColumnCells.erase(aColumnCells.begin() + current);
        reloadColumns();
    } else {
        aGroupCells.erase(aGroupCells.begin() + current);
        reloadGroups();
    }
}

void QZListadoEdit::MoveColumn(QTableWidget *grid, int from, int to)
{
    const int count = grid == oColumnas ? int(aColumnCells.size()) : int(aGroupCells.size());
    if (to < 1 || to > count || from < 1 || from > count)
        return;
    if (grid == oColumnas) {
        const ColumnCells moved = aColumnCells[size_t(from - 1)];
        aColumnCells.erase(aColumnCells.begin() + (from - 1));
        aColumnCells.insert(aColumnCells.begin() + (to - 1), moved);
        reloadColumns();
    } else {
        const GroupCells moved = aGroupCells[size_t(from - 1)];
        aGroupCells.erase(aGroupCells.begin() + (from - 1));
        aGroupCells.insert(aGroupCells.begin() + (to - 1), moved);
        reloadGroups();
    }
    grid->setCurrentCell(std::max(grid->currentRow(), 0), to - 1);
}

void QZListadoEdit::toListing()
{
    oListado.Descripcion = fromQt(oDescripcion->text());
    oListado.Titulo = fromQt(oTitulo->text());
    oListado.Totales = fromQt(oTextoTotales->text());
    oListado.aColumnas.clear();
    for (const ColumnCells &cells : aColumnCells)
        oListado.aColumnas.push_back(columnOf(cells));
    oListado.aGrupos.clear();
    for (const GroupCells &cells : aGroupCells) {
        QZListadoGrupo level;
        level.Expresion = cells[0];
        level.Contenido = unescapeControls(cells[1]);
        level.Totales = cells[2];
        level.Pagina = startsWithS(cells[3]);
        oListado.aGrupos.push_back(level);
    }
}

bool QZListadoEdit::BtnSaveClick()
{
    toListing();
    return oListado.Save();
}

void QZListadoEdit::BtnSaveAsClick()
{
    // A cancelled save-as keeps the definition's own name for a later "Guardar".
    const std::string file = oListado.cFile;
    oListado.Reset();
    if (BtnSaveClick()) {
        done(1);
        return;
    }
    oListado.cFile = file;
}

void QZListadoEdit::done(int result)
{
    if (oListado.oDataset)
        oListado.oDataset->Close();
    QDialog::done(result);
}

bool QZListadoEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == oDescripcion && event->type() == QEvent::FocusIn)
        m_descriptionOnEntry = fromQt(oDescripcion->text());
    if ((watched == oColumnas || watched == oGrupos) && event->type() == QEvent::KeyPress) {
        auto *grid = static_cast<QTableWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool columns = grid == oColumnas;
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier))) {
            columns ? ColumnasEdit(true) : GruposEdit(true);
            return true;
        }
        if (mods == (Qt::ControlModifier | Qt::AltModifier) && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const int from = grid->currentColumn() + 1;
            MoveColumn(grid, from, key->key() == Qt::Key_Left ? from - 1 : from + 1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            columns ? ColumnasEdit(false) : GruposEdit(false);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            ColumnasDelete(grid);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void showListingEditor(QZListado &listing)
{
    QZListadoEdit editor(listing, QApplication::activeWindow());
    editor.exec();
}
