#pragma once
// The listing definition editor: description, title and total label, and two transposed
// grids, one grid column per listing column (eight property rows) and one per group (four
// rows). Columns and groups are added, changed, moved and deleted through their dialogs.
#include "listings/desktop/TransposedGrid.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QZListado;

class QZListadoEdit : public QDialog
{
public:
    explicit QZListadoEdit(QZListado &listing, QWidget *parent = nullptr);

    QLineEdit *oDescripcion, *oTitulo, *oTextoTotales;
    QTabWidget *oFolder1;
    QToolButton *oBtnAdd1, *oBtnDel1, *oBtnEdit1;
    TransposedGrid *oColumnas;
    QToolButton *oBtnAdd2, *oBtnDel2, *oBtnEdit2;
    TransposedGrid *oGrupos;
    QPushButton *oBtnSave, *oBtnSaveAs, *oBtnCancel;
    QZListado &oListado;

    // The cells of a grid column: eight properties of a listing column, four of a group.
    using Cells = TransposedGrid::Cells;
    // The cells of every grid column in grid-column order.
    static std::vector<Cells> gridCells(const TransposedGrid &grid);

    void DescripcionExit();
    // Opens the column or group dialog: add mode when add is true or there is no column.
    void ColumnasEdit(bool add);
    void GruposEdit(bool add);
    void ColumnasDelete(TransposedGrid *grid);
    void MoveColumn(TransposedGrid *grid, int from, int to);  // 1-based places
    // Insert or the keypad "+" adds, Ctrl+Alt+Left and Right move the current grid column.
    Value ColumnasKeyDown(TransposedGrid *grid, int key, int flags);
    bool BtnSaveClick();
    void BtnSaveAsClick();
    // How the cells of the grids are drawn (rows count from 1).
    static Value ColumnasDrawCell(CellDrawing &drawing);
    static Value GruposDrawCell(CellDrawing &drawing);

    // Asks the yes/no question of a deletion. Tests replace it.
    static std::function<bool(QWidget *, const std::string &)> askDelete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void FormInitialize();
    void toListing();
    std::string m_descriptionOnEntry;
};

// A group heading written on one line (control characters as escapes) and back.
std::string escapeControls(const std::string &text);
std::string unescapeControls(const std::string &text);

// Shows the editor for the listing.
void showListingEditor(QZListado &listing);
