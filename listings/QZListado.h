#pragma once
// The listing object: one family of listing definitions (a base name such as "ARTICULOS"),
// the definition loaded from a built-in resource or from a user copy in the listings
// folder, and the run that lists a dataset through it with groups, subtotals and totals.
#include "common/Parametros.h"
#include "listings/ListingDataset.h"
#include "listings/ListingDefinition.h"
#include "listings/ListingExpression.h"
#include "listings/ListingWriter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListingProgress;

struct ListingOption
{
    std::string caption;
    bool checked = false;
    bool enabled = true;
};

class QZListado : public ListingDefinition, public Object
{
public:
    explicit QZListado(const std::string &basename = {});

    std::string cFile;      // the loaded definition: resource name or file name; empty for a new one
    std::string cBasename;  // the family: the part before "_" and the four digits
    std::string cFileExt = "qzlst";  // extension of user copies; upper-cased, the resource type
    std::optional<bool> lExcel;      // destination of the last print: spreadsheet, printer, or ask
    std::string cPrinter;            // printer of the last print; empty for none
    std::shared_ptr<ListingDataset> oDataset;
    std::vector<ListingOption> aOpciones;  // the caller's options, shown by the selection dialog
    // The printer used when neither the call nor the object names one: the user preferences'
    // default printer of listings (none when they name none).
    static Value &cDefaultPrinter() { return listingDefaultPrinter(); }

    const std::string &cDir() const { return m_dir; }
    // The folder of user copies: an existing folder (relative ones against the program
    // folder); anything else gives the default, the program folder's "Lst" when it can be
    // written, otherwise "Lst" in the user's data folder. Answers the new folder.
    const std::string &SetDir(const std::string &dir = {});

    void Reset();
    // A name without extension is a built-in definition, one with it a file of the folder;
    // both are looked up ignoring case. Nothing found leaves an empty definition.
    QZListado &Load(const std::string &file);
    // Writes the definition under the name given (or cFile); without a name, SaveAs.
    bool Save(const std::string &file = {});
    // Asks for a number with the save-as dialog and saves as cBasename_NNNN.cFileExt.
    bool SaveAs();
    bool Select(const std::string &basename = {});
    void Edit();
    // Select, then Print when accepted; the dataset is ended in every case.
    void Run(std::optional<bool> excel = std::nullopt, const std::string &printer = {}, bool dialog = true);
    void Print(std::optional<bool> excel = std::nullopt, const std::string &printer = {}, bool dialog = true);

    // Forwarded to the writer while a print runs (for event handlers); nothing otherwise.
    void AddRow(const Row &row);
    void AddGroup(const std::vector<std::string> &lines);
    void AddTotal(const std::string &label, const Row &total);
    void Eject();
    ListingWriter *oListado = nullptr;

    // Events: a handler that answers false suppresses the item.
    std::function<Value(QZListado &)> OnBeginPrint;
    std::function<Value(QZListado &)> OnEndPrint;
    // nLevel: the group's position in aGrupos (1 = outermost); the lines may be changed.
    std::function<Value(QZListado &, int nLevel, std::vector<std::string> &aLines)> OnGroup;
    // nLevel: the group's position, 0 for the grand total; the label may be replaced.
    std::function<Value(QZListado &, int nLevel, std::string &cText, Row &aTotal)> OnTotal;
    std::function<Value(QZListado &, Row &aRow)> OnRow;

    Value Evaluar(const CompiledExpression &compiled, const Row *row) const;
    // Compiles the expression and evaluates it once with the row (column references) and
    // nCol as the column "#" means; cType receives the value's type letter. True when the
    // value is not none, or the expression is empty.
    bool ValidarExpresion(const std::string &expression, CompiledExpression &compiled, std::string &cType,
                          const Row *row, int nCol) const;

    // The dialogs live with the desktop forms; they install themselves here.
    static std::function<bool(QZListado &)> selectDialog;
    static std::function<void(QZListado &)> editDialog;
    // Answers the four-digit number chosen, or none when cancelled.
    static std::function<std::optional<std::string>(QZListado &)> saveAsDialog;

protected:
    // The run loop over the dataset, inside the progress window.
    void Listar(ListingProgress &progress);

private:
    std::string m_dir;
};

// The first "#" of the text, unless another "#" follows it, replaced by n as a whole number
// with "." between thousands; otherwise the text unchanged.
std::string TEXTOTOTALES(const std::string &text, double n);
