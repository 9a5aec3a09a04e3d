/*
 * Builds the listing definition editor and moves a QZListado's columns and groups in and out of
 * two transposed grids, where each item is a vector of text cells. FormInitialize fills the edits
 * and grids from the listing and opens its dataset under a modal message. The column and group
 * dialogs then edit one grid item at a time. toListing rebuilds aColumnas and aGrupos from the
 * cells only when saving, so Cancelar leaves the listing untouched. A listing column becomes eight
 * cells: the size packs type, length and decimals as "N10, 2", and the last cell packs the total
 * flag, a sum padded to sumWidth characters and the total text.
 */
#include "listings/desktop/QZListadoEdit.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/NumberText.h"
#include "common/PathProcs.h"
#include "common/Scaling.h"
#include "common/TextProcs.h"
#include "forms/MsgProgress.h"
#include "grid/GridDrawing.h"
#include "grid/core/GridKeyFlags.h"
#include "kit/Layout.h"
#include "kit/VirtualKeys.h"
#include "kit/Pictures.h"
#include "listings/QZListado.h"
#include "listings/desktop/QZListadoEditCol.h"
#include "listings/desktop/QZListadoEditGrupo.h"
#include "listings/desktop/QZListadoSelect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>

// By default the deletion question goes to QZListadoSelect::askYesNo; ColumnasDelete removes the
// item only when this returns true.
std::function<bool(QWidget *, const std::string &)> QZListadoEdit::askDelete = [](QWidget *parent, const std::string &q) {
    return QZListadoSelect::askYesNo(parent, q);
};

namespace {

// The fixed width the sum is padded to inside the last column cell, so sumOf and totalOf can split
// that cell by position; the column dialog's sum edit also allows 1024 characters.
constexpr size_t sumWidth = 1024;
// Flags are written as these two words and read back by startsWithS, which looks only at the first
// character.
const std::string yes = "Sí"_ansi;
const std::string no = "No";

std::string yesNo(bool value)
{
    return value ? yes : no;
}

// A cell counts as true when its first character is S or s, so the packed total cell, which begins
// with the flag word, reads correctly despite the sum and total after it.
bool startsWithS(const std::string &cell)
{
    return !cell.empty() && (cell[0] == 'S' || cell[0] == 's');
}

// Drops the fraction with a cast to long long before formatting, so 10.7 is formatted as 10 and
// -2.5 as -2.
std::string wholeNumber(double value)
{
    return numberToText(static_cast<double>(static_cast<long long>(value)));
}

// "N10, 2" -> type "N", length 10, decimals 2.
void readSize(const std::string &size, std::string &type, double &length, double &decimals)
{
    // An empty size gives type "C"; with no comma the whole rest is the length, so "C30" gives
    // length 30 and decimals 0.
    type = size.empty() ? "C" : size.substr(0, 1);
    const std::string rest = size.size() > 1 ? size.substr(1) : std::string();
    const size_t comma = rest.find(',');
    length = VAL(rest.substr(0, comma));
    decimals = comma == std::string::npos ? 0 : VAL(ALLTRIM(rest.substr(comma + 1)));
}

std::string sumOf(const std::string &cell)
{
    // Skips the two-character flag word and takes the padded sum; trailing spaces are trimmed, and
    // an all-space sum becomes empty because find_last_not_of returns npos and npos + 1 wraps to
    // 0.
    std::string sum = cell.size() > 2 ? cell.substr(2, sumWidth) : std::string();
    sum.erase(sum.find_last_not_of(' ') + 1);
    return sum;
}

std::string totalOf(const std::string &cell)
{
    // Everything after the flag word and the padded sum is the total text; a cell no longer than
    // 1026 characters has none.
    return cell.size() > 2 + sumWidth ? cell.substr(2 + sumWidth) : std::string();
}

QZListadoEdit::Cells cellsOf(const QZListadoColumna &column)
{
    // The decimals part is added only when non-zero, so a column reads "C30" or "N10, 2", which
    // readSize parses back.
    std::string size = column.Tipo.substr(0, 1) + wholeNumber(column.Longitud);
    if (column.Decimales != 0)
        size += ", " + wholeNumber(column.Decimales);
    std::string sum = column.Suma;
    // The sum is padded to at least sumWidth so the total always starts at the same offset.
    sum.resize(std::max(sum.size(), sumWidth), ' ');
    // Cell order follows the row captions of the columns page: content, heading, size, format,
    // alignment, multiline, group, total.
    return {column.Contenido, column.Titulo, size, column.Formato, column.Alineacion, yesNo(column.Multilinea),
            column.Agrupar, yesNo(column.Totalizar) + sum + column.Total};
}

// Inverse of cellsOf: alignment and grouping keep only their first letter, and an empty cell gives
// an empty letter.
QZListadoColumna columnOf(const QZListadoEdit::Cells &cells)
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

QZListadoEdit::Cells groupCellsOf(const QZListadoGrupo &level)
{
    // The heading is escaped so a multi-line heading fits in one grid cell; groupOf unescapes it.
    return {level.Expresion, escapeControls(level.Contenido), level.Totales, yesNo(level.Pagina)};
}

QZListadoGrupo groupOf(const QZListadoEdit::Cells &cells)
{
    QZListadoGrupo level;
    level.Expresion = cells[0];
    level.Contenido = unescapeControls(cells[1]);
    level.Totales = cells[2];
    level.Pagina = startsWithS(cells[3]);
    return level;
}

TransposedGrid *transposedGrid(QWidget *page, int properties, int itemWidth)
{
    // Each grid has one row per property and one column per item, and is reloaded once so it draws
    // empty before FormInitialize fills it.
    auto *grid = new TransposedGrid(page, properties, itemWidth);
    grid->nRowHeight = SCALE(20);
    grid->nHeaderHeight = SCALE(12);
    place(grid, 92, 4, 634, 202);
    grid->reloadItems();
    return grid;
}

void rowCaptions(QWidget *page, std::initializer_list<const char *> captions)
{
    // Captions step 20 apart from 20 down, following the SCALE(20) row height set in
    // transposedGrid.
    int y = 20;
    for (const char *caption : captions) {
        place(new QLabel(toQt(caption), page), 12, y - 4 + 4, 78, 18);
        y += 20;
    }
}

QToolButton *flatButton(QWidget *page, int x, const char *pictureName, const char *toolTip)
{
    // The buttons sit under the grid; NoFocus keeps keyboard focus where it was when one is
    // clicked.
    auto *button = place(new QToolButton(page), x, 180, 25, 25);
    setButtonPicture(button, pictureName);
    button->setToolTip(toQt(toolTip));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// Backslash is doubled first so unescapeControls can tell a literal backslash from an escape;
// other bytes below 0x20 become \xHH, for instance byte 1 becomes \x01, four characters plus the
// terminator that snprintf needs in code. Bytes from 0x80 up pass unchanged.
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

// A trailing lone backslash is kept, an unknown escape keeps just its second character, and \x
// needs two hex digits: the text \x4 at the end gives x4, because the digit check fails and only
// the x is written before the 4 is copied.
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

Value QZListadoEdit::ColumnasDrawCell(CellDrawing &drawing)
{
    // Rows count from 1 in caption order; only the text to draw is rewritten here.
    const long row = drawing.nRow.n;
    const std::string cell = drawing.cText;
    switch (row) {
    // Size shows without its type letter, so "N10, 2" draws as "10, 2".
    case 3: drawing.cText = cell.size() > 1 ? cell.substr(1) : std::string(); break;
    // Any alignment other than C or R draws as Izquierda, matching the left default in
    // ColumnasEdit.
    case 5: drawing.cText = cell == "C" ? "Centrado" : cell == "R" ? "Derecha" : "Izquierda"; break;
    case 6:
    // Multiline and total show only their first two characters, which hides the sum and total
    // packed behind the total flag.
    case 8: drawing.cText = cell.substr(0, 2); break;
    case 7: drawing.cText = cell == "I" ? "Inicio" : cell == "F" ? "Final" : "No"; break;
    default: break;
    }
    // Size and the rows from alignment down are centred; content, heading and format stay left.
    drawing.nAlignment = row == 3 || row >= 5 ? XEditBrwCol::taCENTER : XEditBrwCol::taLEFT;
    return {};
}

Value QZListadoEdit::GruposDrawCell(CellDrawing &drawing)
{
    // Only the page-break row, the fourth, is centred.
    drawing.nAlignment = drawing.nRow.n == 4 ? XEditBrwCol::taCENTER : XEditBrwCol::taLEFT;
    return {};
}

// Items are numbered from 1, so the vector is in grid-column order.
std::vector<QZListadoEdit::Cells> QZListadoEdit::gridCells(const TransposedGrid &grid)
{
    std::vector<Cells> all;
    for (int item = 1; item <= grid.itemCount(); ++item)
        all.push_back(grid.itemCells(item));
    return all;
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
    // Description, title and total text are limited to 60 characters.
    for (QLineEdit *edit : {oDescripcion, oTitulo, oTextoTotales})
        edit->setMaxLength(60);

    oFolder1 = place(new QTabWidget(this), 8, 136, 734, 235);
    auto *columnsPage = new QWidget;
    auto *groupsPage = new QWidget;
    oFolder1->addTab(columnsPage, toQt("Columnas"));
    oFolder1->addTab(groupsPage, toQt("Grupos"));
    rowCaptions(columnsPage, {"Contenido", "Encabezado", "Tamaño"_ansi, "Formato", "Alineación"_ansi, "Multilínea"_ansi,
                              "Agrupar", "Totalizar"});
    oBtnAdd1 = flatButton(columnsPage, 8, "BMP_INSERT", "Añadir columna  (Insert)"_ansi);
    oBtnDel1 = flatButton(columnsPage, 34, "BMP_DELETE", "Eliminar columna  (Supr)");
    oBtnEdit1 = flatButton(columnsPage, 60, "BMP_EDIT", "Modificar columna  (Enter)");
    // Eight property rows for columns with narrow items; the group grid has four rows and wider
    // items for the headings.
    oColumnas = transposedGrid(columnsPage, 8, 120);
    oColumnas->drawCell = [](XEditBrwCol &, CellDrawing &drawing) { return ColumnasDrawCell(drawing); };
    rowCaptions(groupsPage, {"Expresión"_ansi, "Contenido", "Texto totales", "Saltar página"_ansi});
    oBtnAdd2 = flatButton(groupsPage, 8, "BMP_INSERT", "Añadir grupo  (Insert)"_ansi);
    oBtnDel2 = flatButton(groupsPage, 34, "BMP_DELETE", "Eliminar grupo  (Supr)");
    oBtnEdit2 = flatButton(groupsPage, 60, "BMP_EDIT", "Modificar grupo  (Enter)");
    oGrupos = transposedGrid(groupsPage, 4, 200);
    oGrupos->drawCell = [](XEditBrwCol &, CellDrawing &drawing) { return GruposDrawCell(drawing); };
    // The grids' own edit (Enter, a double click) opens the dialogs; the dialogs answer 0,
    // so the grid does nothing more. Delete asks and removes the grid column itself.
    for (TransposedGrid *grid : {oColumnas, oGrupos}) {
        grid->OnEdit = [this, grid](GridModel &, int newRecord) {
            grid == oColumnas ? ColumnasEdit(newRecord != 0) : GruposEdit(newRecord != 0);
            return Value(0);
        };
        grid->OnDelete = [this, grid](GridModel &) {
            ColumnasDelete(grid);
            return Value();
        };
        // One key handler serves both grids and tells them apart by comparing the pointer.
        grid->OnKeyDown = [this, grid](int key, int flags) { return ColumnasKeyDown(grid, key, flags); };
    }

    oBtnSave = place(new QPushButton(toQt("&Guardar"), this), 432, 380, 90, 25);
    oBtnSaveAs = place(new QPushButton(toQt("Guardar &como..."), this), 528, 380, 118, 25);
    oBtnCancel = place(new QPushButton(toQt("Cancelar"), this), 652, 380, 90, 25);
    setButtonPicture(oBtnSave, "BMP_OK16");
    setButtonPicture(oBtnSaveAs, "BMP_COPY");
    setButtonPicture(oBtnCancel, "BMP_CANCEL16");

    connect(oBtnAdd1, &QToolButton::clicked, this, [this] { ColumnasEdit(true); });
    connect(oBtnDel1, &QToolButton::clicked, this, [this] { ColumnasDelete(oColumnas); });
    connect(oBtnEdit1, &QToolButton::clicked, this, [this] { ColumnasEdit(false); });
    connect(oBtnAdd2, &QToolButton::clicked, this, [this] { GruposEdit(true); });
    connect(oBtnDel2, &QToolButton::clicked, this, [this] { ColumnasDelete(oGrupos); });
    connect(oBtnEdit2, &QToolButton::clicked, this, [this] { GruposEdit(false); });
    // Guardar writes the definition and then ends the dialog with 1; Guardar como decides by
    // itself whether to close.
    connect(oBtnSave, &QPushButton::clicked, this, [this] {
        BtnSaveClick();
        done(1);
    });
    connect(oBtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the event filter recording the text on focus-in, DescripcionExit can tell whether the
    // description was changed during this visit.
    connect(oDescripcion, &QLineEdit::editingFinished, this, [this] { DescripcionExit(); });
    oDescripcion->installEventFilter(this);
    FormInitialize();
}

void QZListadoEdit::FormInitialize()
{
    // The file name goes into the title, and a file name with no extension disables Guardar,
    // leaving only Guardar como.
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
    // Seeds the entry value so leaving an unchanged description does not overwrite the title.
    m_descriptionOnEntry = oListado.Descripcion;
    for (const QZListadoColumna &column : oListado.aColumnas)
        oColumnas->setItemCells(oColumnas->appendItem(), cellsOf(column));
    for (const QZListadoGrupo &level : oListado.aGrupos)
        oGrupos->setItemCells(oGrupos->appendItem(), groupCellsOf(level));
    // Each grid is reloaded after all items are set and its first item selected.
    for (TransposedGrid *grid : {oColumnas, oGrupos}) {
        grid->reloadItems();
        grid->setCurrentItem(1);
    }
}

void QZListadoEdit::DescripcionExit()
{
    // The title follows the description only when the description is non-empty and differs from
    // its value on entry: changing "Ventas" to "Ventas mes" sets the title to "Ventas mes", while
    // tabbing through leaves a hand-edited title alone.
    const std::string description = fromQt(oDescripcion->text());
    if (!description.empty() && description != m_descriptionOnEntry)
        oTitulo->setText(oDescripcion->text());
    m_descriptionOnEntry = description;
}

void QZListadoEdit::ColumnasEdit(bool add)
{
    const int current = oColumnas->currentItem();
    // With no current item the dialog opens in add mode even for the edit button.
    add = add || current == 0;
    // The dialog is told the column count including the new column when adding.
    QZListadoEditCol dialog(oListado, oColumnas->itemCount() + (add ? 1 : 0), this);
    if (!add) {
        const Cells cells = oColumnas->itemCells(current);
        std::string type;
        double length = 0, decimals = 0;
        readSize(cells[2], type, length, decimals);
        dialog.setContenido(cells[0]);
        dialog.oTitulo->setText(toQt(cells[1]));
        dialog.cTipo = type;
        dialog.oLongitud->setValue(int(length));
        dialog.oDecimales->setValue(int(decimals));
        dialog.oFormato->setText(toQt(cells[3]));
        // C maps to button 1 and R to button 2, and anything else to 0, the same order as the
        // "LCR" string used when reading back.
        dialog.oAlineacion->button(cells[4] == "C" ? 1 : cells[4] == "R" ? 2 : 0)->setChecked(true);
        dialog.oMultilinea->setChecked(startsWithS(cells[5]));
        dialog.oAgrupar->button(cells[6] == "I" ? 1 : cells[6] == "F" ? 2 : 0)->setChecked(true);
        dialog.oTotalizar->setChecked(startsWithS(cells[7]));
        dialog.oSuma->setText(toQt(sumOf(cells[7])));
        dialog.oTotal->setText(toQt(totalOf(cells[7])));
        // Enables or disables the sum and total edits to match the checkbox just set.
        dialog.TotalizarChange();
    }
    if (dialog.exec() != 1)
        return;
    QZListadoColumna edited;
    edited.Contenido = fromQt(dialog.oContenido->text());
    edited.Titulo = fromQt(dialog.oTitulo->text());
    // cTipo comes from ContenidoExit; an empty type falls back to "C".
    edited.Tipo = dialog.cTipo.empty() ? "C" : dialog.cTipo.substr(0, 1);
    edited.Longitud = dialog.oLongitud->value();
    edited.Decimales = dialog.oDecimales->value();
    edited.Formato = fromQt(dialog.oFormato->text());
    // checkedId is -1 when no button is checked, so max with 0 picks L here and N for grouping.
    edited.Alineacion = std::string(1, "LCR"[std::max(dialog.oAlineacion->checkedId(), 0)]);
    edited.Multilinea = dialog.oMultilinea->isChecked();
    edited.Agrupar = std::string(1, "NIF"[std::max(dialog.oAgrupar->checkedId(), 0)]);
    edited.Totalizar = dialog.oTotalizar->isChecked();
    edited.Suma = fromQt(dialog.oSuma->text());
    edited.Total = fromQt(dialog.oTotal->text());
    // Adding appends a new grid item, and editing overwrites the current one; that item is
    // selected again afterwards.
    const int column = add ? oColumnas->appendItem() : current;
    oColumnas->setItemCells(column, cellsOf(edited));
    oColumnas->reloadItems();
    oColumnas->setCurrentItem(column);
}

void QZListadoEdit::GruposEdit(bool add)
{
    const int current = oGrupos->currentItem();
    add = add || current == 0;
    // The group dialog gets the number of columns, not groups, because its expressions are checked
    // against a row of that many columns.
    QZListadoEditGrupo dialog(oListado, oColumnas->itemCount(), this);
    if (!add) {
        const Cells cells = oGrupos->itemCells(current);
        dialog.oExpresion->setText(toQt(cells[0]));
        // The stored heading uses CRLF line ends while the plain-text edit uses LF; the reverse
        // replace on reading back restores CRLF.
        dialog.oContenido->setPlainText(toQt(unescapeControls(cells[1])).replace("\r\n", "\n"));
        dialog.oTotales->setText(toQt(cells[2]));
        dialog.oPagina->setChecked(startsWithS(cells[3]));
        // Validates the loaded expression and heading so Aceptar is enabled for a valid group.
        dialog.ExpresionExit();
    }
    if (dialog.exec() != 1)
        return;
    QZListadoGrupo edited;
    edited.Expresion = fromQt(dialog.oExpresion->text());
    edited.Contenido = fromQt(dialog.oContenido->toPlainText().replace("\n", "\r\n"));
    edited.Totales = fromQt(dialog.oTotales->text());
    edited.Pagina = dialog.oPagina->isChecked();
    const int column = add ? oGrupos->appendItem() : current;
    oGrupos->setItemCells(column, groupCellsOf(edited));
    oGrupos->reloadItems();
    oGrupos->setCurrentItem(column);
}

void QZListadoEdit::ColumnasDelete(TransposedGrid *grid)
{
    const int current = grid->currentItem();
    // With no current item there is nothing to delete and no question is asked.
    if (current == 0)
        return;
    if (!askDelete(this, "¿ Desea eliminar esta columna ?"_ansi))
        return;
    grid->removeItem(current);
}

void QZListadoEdit::MoveColumn(TransposedGrid *grid, int from, int to)
{
    grid->moveItem(from, to);
}

Value QZListadoEdit::ColumnasKeyDown(TransposedGrid *grid, int key, int flags)
{
    if (key == Vk::Insert || key == Vk::Add) {
        grid == oColumnas ? ColumnasEdit(true) : GruposEdit(true);
        return Value(0);
    }
    const int ctrlAlt = GridKeyFlags::Ctrl | GridKeyFlags::Alt;
    // Both Ctrl and Alt must be held; other modifier flags are not checked.
    if ((flags & ctrlAlt) == ctrlAlt && (key == Vk::Left || key == Vk::Right)) {
        const int from = grid->currentItem();
        MoveColumn(grid, from, key == Vk::Left ? from - 1 : from + 1);
        return Value(0);
    }
    return {};
}

void QZListadoEdit::toListing()
{
    oListado.Descripcion = fromQt(oDescripcion->text());
    oListado.Titulo = fromQt(oTitulo->text());
    oListado.Totales = fromQt(oTextoTotales->text());
    // Columns and groups are replaced wholesale in grid order, so a move in a grid becomes the new
    // column or group order.
    oListado.aColumnas.clear();
    for (const Cells &cells : gridCells(*oColumnas))
        oListado.aColumnas.push_back(columnOf(cells));
    oListado.aGrupos.clear();
    for (const Cells &cells : gridCells(*oGrupos))
        oListado.aGrupos.push_back(groupOf(cells));
}

bool QZListadoEdit::BtnSaveClick()
{
    toListing();
    // Returns what the listing's own Save reports.
    return oListado.Save();
}

void QZListadoEdit::BtnSaveAsClick()
{
    // A cancelled save-as keeps the definition's own name for a later "Guardar".
    const std::string file = oListado.cFile;
    // The previous name is kept in file so it can be put back when the save fails.
    oListado.Reset();
    if (BtnSaveClick()) {
        done(1);
        return;
    }
    oListado.cFile = file;
}

void QZListadoEdit::done(int result)
{
    // Runs for every way the dialog ends, including Cancelar through reject, so the dataset opened
    // in FormInitialize is closed.
    if (oListado.oDataset)
        oListado.oDataset->Close();
    QDialog::done(result);
}

bool QZListadoEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Records the description on focus-in for DescripcionExit's comparison.
    if (watched == oDescripcion && event->type() == QEvent::FocusIn)
        m_descriptionOnEntry = fromQt(oDescripcion->text());
    return QDialog::eventFilter(watched, event);
}

void showListingEditor(QZListado &listing)
{
    // The editor is modal over the active window; the listing changes only through its save
    // buttons.
    QZListadoEdit editor(listing, QApplication::activeWindow());
    editor.exec();
}
