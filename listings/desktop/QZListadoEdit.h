#pragma once
// The listing definition editor: description, title and total label, and two transposed
// grids, one grid column per listing column (eight property rows) and one per group (four
// rows). Columns and groups are added, changed, moved and deleted through their dialogs.
#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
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
    QTableWidget *oColumnas;
    QToolButton *oBtnAdd2, *oBtnDel2, *oBtnEdit2;
    QTableWidget *oGrupos;
    QPushButton *oBtnSave, *oBtnSaveAs, *oBtnCancel;
    QZListado &oListado;

    // The cells of the grids as the editor keeps them (grid column by grid column).
    using ColumnCells = std::array<std::string, 8>;
    using GroupCells = std::array<std::string, 4>;
    std::vector<ColumnCells> aColumnCells;
    std::vector<GroupCells> aGroupCells;

    void DescripcionExit();
    // Opens the column or group dialog: add mode when add is true or there is no column.
    void ColumnasEdit(bool add);
    void GruposEdit(bool add);
    void ColumnasDelete(QTableWidget *grid);
    void MoveColumn(QTableWidget *grid, int from, int to);  // 1-based places
    bool BtnSaveClick();
    void BtnSaveAsClick();
    // Shown texts of the grids' cells.
    static std::string columnCellShown(int row, const std::string &cell);

    // Asks the yes/no question of a deletion. Tests replace it.
    static std::function<bool(QWidget *, const std::string &)> askDelete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void FormInitialize();
    void reloadColumns();
    void reloadGroups();
    void toListing();
    std::string m_descriptionOnEntry;
};

// A group heading written on one line (control characters as escapes) and back.
std::string escapeControls(const std::string &text);
std::string unescapeControls(const std::string &text);

// Shows the editor for the listing.
void showListingEditor(QZListado &listing);
