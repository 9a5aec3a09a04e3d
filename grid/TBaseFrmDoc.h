#pragma once
// TBaseFrmDoc: the base of the forms that edit a document: a header record (oTable) and up
// to three grids of lines (oLineas, oLineas2, oLineas3) over three line datasets. Lines are
// edited in memory; Guardar writes header and lines in one transaction, renumbering lines so
// that they keep their order without rewriting the whole document, updates the stock of
// every written line and describes the line changes for the change register. Every edit is
// also copied at once into the recovery store, so that a document being edited survives a
// crash of the program.
//
// Everything that exists per grid takes the grid's index: 0 for the first grid, 1 and 2 for
// the second and third. The rows of a grid are described in LineNumbering.h.
#include "forms/TBaseFrm.h"

#include <array>
#include <memory>
#include <vector>

class GridModel;
class TSQLiteDataSource;

namespace BaseFrmDocWords {
inline constexpr const char *deleteQuestion = "¿ Borrar línea ?"_ansi;
inline constexpr const char *pleaseWait = "Guardando el documento. Por favor, espere...";
inline constexpr const char *noDocumentNumber =
    "No se ha podido calcular automáticamente el número del documento.\r\nNo se puede guardar."_ansi;
inline constexpr const char *duplicateNumber = "Ya existe un documento con este número.\r\nNo se puede grabar."_ansi;
inline constexpr const char *saveFailed = "Error al guardar el documento";
inline constexpr size_t pleaseWaitRows = 100;
inline constexpr const char *restoredLog = "Documento recuperado.";
inline constexpr const char *notRestored = "No se ha podido recuperar el documento.";
}  // namespace BaseFrmDocWords

class TBaseFrmDoc : public TBaseFrm
{
public:
    static constexpr int grids = 3;

    explicit TBaseFrmDoc(std::shared_ptr<TBaseFrmOwner> owner, QWidget *parent = nullptr);
    ~TBaseFrmDoc() override;

    bool lCanBeEmpty = false;
    std::array<std::shared_ptr<TSQLQuery>, grids> oTableLin;
    std::array<int, grids> nFieldNLinea{};
    std::array<std::vector<double>, grids> aBorrados;
    // The rows as loaded or last saved, for the change register.
    std::array<List, grids> aOriginal;
    std::shared_ptr<TSQLiteDataSource> oDbTemp;
    Value nTempDoc;

    // Completes the form (TBaseFrm::New) and binds the grids' save and delete events.
    void New();
    GridModel *grid(int g) const;
    int gridIndex(const GridModel &grid) const;

    // --- Grid events -------------------------------------------------------------------------
    // A grid row was stored in memory: 0 changed, 1 appended, 2 inserted.
    Value LineasSaved(GridModel &grid, int mode);
    Value LineasDelete(GridModel &grid, bool noAsk = false);
    void LineasDeleteRow(GridModel &grid);
    void LineasChange(GridModel &grid);
    void GotoLinea(double code);

    // --- Steps of the subclass ---------------------------------------------------------------
    virtual void SaveCab() {}
    virtual void DeleteCab();
    // Opens oTableLin[g] for the document, ordered by its line number.
    virtual void LoadLines(int g) { (void)g; }
    // Writes the row's values and the number into the current record of oTableLin[g];
    // false refuses the row.
    virtual bool SaveLine(int g, const List &row, double number)
    {
        (void)g, (void)row, (void)number;
        return true;
    }
    virtual void AfterSaveLine(int g) { ActuStock("+", g); }
    // Takes the current line out of the stock, then deletes it through the owner.
    virtual void DeleteLine(int g);
    virtual void ChangeNLinea(int g, double number);
    virtual void CheckStock(GridModel &grid) { (void)grid; }
    virtual void CalculaTotales(int g) { (void)g; }
    void ActuStock(const std::string &sign, int g);

    // --- Document ------------------------------------------------------------------------------
    bool Modificado() const override;
    void SetModificado() override;
    void NewRecord(const List &args = {}) override;
    void LoadRecord(const List &args = {}) override;
    void CargarLineas();
    void ProcesaLineas();
    bool DoProcesaLineas(int g);
    void Renumerar(int g, size_t row, bool temp = true);
    bool SaveLines(bool isNew);
    bool DoSaveLines(int g, bool isNew);
    bool Guardar() override;
    std::string ResumenLineas() override { return ResumenLineas(0, "Lineas"); }
    std::string ResumenLineas(int g, const std::string &title);
    void CheckLines();
    void calculateAll();
    const char *recordWord() const override { return "documento"; }

    // --- Recovery store ------------------------------------------------------------------------
    bool TempCreate();
    void TempDelete();
    void TempSaveAll();
    void TempSaveCab();
    void TempSaveLin(int g, size_t row);
    void TempInsertLin(int g, size_t row);
    void TempDeleteLin(int g, size_t row, double line);
    bool TempRestore();
    // The owner's class name as the recovery store keeps it (the restorable form's name).
    std::string cRecoveryClass;

protected:
    bool WMClose() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *documentKeyControl() const;
    Value keyControlValue() const;
    void setKeyControlValue(const Value &value);
    void markAllChanged();
    void markAllSaved();
    bool saveHeader(bool isNew, const std::string &keyTemplate, bool &deleted);
    bool m_tempCopied = false;
    bool m_restoring = false;
};

// Every row of the grid marked changed, each of rows appended and numbered as the last row,
// the grid reloaded.
void _RESTORELINES(TBaseFrmDoc &form, int g, const List &rows);
// Stored rows (document id and position first) made the grid's rows.
void TEMPRESTORELINEAS(GridModel &grid, const Rows &rows);
