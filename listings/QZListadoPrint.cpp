/*
 * Builds a listing's columns and runs its printing, and also validates and evaluates its
 * expressions. Print picks the printer, makes a writer through the registered factory and hands it
 * to WriterScope, which installs it as oListado. It then sets the heading, legend and columns, and
 * calls Listar between the OnBeginPrint and OnEndPrint hooks. Column titles starting with "=" and
 * pictures starting with "=" are computed before the column is added. TEXTOTOTALES puts a count
 * into a totals text at its "#" mark.
 */
#include "common/AnsiLiteral.h"
#include "listings/QZListado.h"

#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "common/Transform.h"
#include "data/Empresas.h"
#include "listings/ExpressionError.h"
#include "listings/ExpressionEvaluator.h"
#include "listings/ListingProgress.h"

namespace {

// A heading "=expression" (but not "==...") is computed; an error in it is the caller's.
std::string columnHeading(const std::string &titulo, size_t column)
{
    // A single "=" is still evaluated, as an empty expression; a leading "==" keeps the title as
    // written.
    if (titulo.size() < 1 || titulo[0] != '=' || (titulo.size() > 1 && titulo[1] == '='))
        return titulo;
    try {
        return TOSTR(evaluateExpression(titulo.substr(1)));
    } catch (const ExpressionError &error) {
        // The column number is 1-based, as Print passes i + 1.
        throw ErrorObject("LISTADOS", 0,
                          "Error en el título de la columna "_ansi + std::to_string(column) + ": " + error.what(),
                          titulo.substr(1));
    }
}

// Named pictures ("=name") are resolved by the desktop forms when the program has them.
std::string resolvedPicture(const std::string &picture)
{
    // Without GETPICTURE the "=name" text is passed to the writer unchanged.
    if (picture.empty() || picture[0] != '=' || !FUNCEXISTS("GETPICTURE"))
        return picture;
    return FUNCEXECUTE("GETPICTURE", {Value(picture)}).text();
}

// Ends the writer of a run however the run ends.
class WriterScope
{
public:
    // The writer stays owned here while oListado points at it, so it lives exactly as long as the
    // scope.
    WriterScope(QZListado &listing, std::unique_ptr<ListingWriter> writer) : m_listing(listing), m_writer(std::move(writer))
    {
        m_listing.oListado = m_writer.get();
    }
    ~WriterScope()
    {
        // The destructor also runs while an ErrorObject from a column heading, or an exception
        // from Listar, is unwinding Print.
        silentBlock([&] { m_writer->End(); });
        // Clears oListado so nothing keeps pointing at a writer that has been destroyed.
        m_listing.oListado = nullptr;
    }
    WriterScope(const WriterScope &) = delete;
    WriterScope &operator=(const WriterScope &) = delete;

private:
    QZListado &m_listing;
    std::unique_ptr<ListingWriter> m_writer;
};

}  // namespace

void QZListado::Print(std::optional<bool> excel, const std::string &printer, bool dialog)
{
    // Without a dataset, columns or factory, nothing is printed and no writer is made.
    if (!oDataset || aColumnas.empty() || !listingWriterFactory())
        return;
    if (!excel)
        excel = lExcel;
    // The printer argument wins, then the listing's last printer, then the default printer.
    std::string chosenPrinter = !printer.empty() ? printer : !cPrinter.empty() ? cPrinter : cDefaultPrinter().text();
    std::unique_ptr<ListingWriter> made = listingWriterFactory()(Titulo, excel, chosenPrinter, dialog);
    if (!made)
        return;
    ListingWriter &writer = *made;
    // Made before the lOk check, so a writer that refuses to start is still ended.
    WriterScope scope(*this, std::move(made));
    if (!writer.lOk())
        return;
    if (excel)
        lExcel = excel;
    // Only a printer the writer accepted is remembered for the next run.
    if (!chosenPrinter.empty())
        cPrinter = chosenPrinter;
    if (OEMPRESA) {
        const ListingHeader header = OEMPRESA->LstCabecera();
        writer.SetCabecera(header.heading, header.font, header.printDate);
    }
    writer.SetLeyenda(Leyenda);
    for (size_t i = 0; i < aColumnas.size(); ++i) {
        const QZListadoColumna &column = aColumnas[i];
        WriterColumn added;
        added.heading = columnHeading(column.Titulo, i + 1);
        added.picture = resolvedPicture(column.Formato);
        added.type = column.Multilinea ? "M" : column.Tipo;
        added.alignment = column.Alineacion;
        // A column with a picture and no length leaves width and decimals at WriterColumn's own
        // values.
        if (column.Longitud != 0 || added.picture.empty()) {
            added.width = int(column.Longitud);
            added.decimals = int(column.Decimales);
        }
        writer.AddColumn(added);
    }
    if (OnBeginPrint)
        OnBeginPrint(*this);
    // Rows are sent to the writer only after every column has been added.
    runWithListingProgress([this](ListingProgress &progress) { Listar(progress); });
    if (OnEndPrint)
        OnEndPrint(*this);
}

Value QZListado::Evaluar(const CompiledExpression &compiled, const Row *row) const
{
    return evaluateListingExpression(compiled, oDataset.get(), row);
}

bool QZListado::ValidarExpresion(const std::string &expression, CompiledExpression &compiled, std::string &cType,
                                 const Row *row, int nCol) const
{
    // Resets the outputs first, so a failed compile leaves an empty expression of type 'U'.
    compiled = {};
    cType.assign(1, 'U');
    try {
        compiled = compileListingExpression(expression, oDataset.get(), nCol);
    } catch (const ExpressionError &) {
        return false;
    }
    // An empty expression is valid and keeps type 'U'.
    if (compiled.form == CompiledExpression::Form::Empty)
        return true;
    const Value value = Evaluar(compiled, row);
    cType = std::string(1, value.typeLetter());
    // The type letter is set even when the value is nil; only the result reports the failure.
    return !value.isNil();
}

std::string TEXTOTOTALES(const std::string &text, double n)
{
    const size_t mark = text.find('#');
    // Only the first "#" is looked at: "Total ## x" stays as it is, while "Total: # rows" gets the
    // number in place of the "#".
    if (mark == std::string::npos || (mark + 1 < text.size() && text[mark + 1] == '#'))
        return text;
    std::string number = Transform(n, "@E 999,999,999");
    // Transform's leading blanks are removed, so the number sits right next to the text before the
    // mark.
    number.erase(0, number.find_first_not_of(' '));
    return text.substr(0, mark) + number + text.substr(mark + 1);
}
