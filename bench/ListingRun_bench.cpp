// A listing run over rows held in memory: two group levels, ten computed columns, totals.
//
//   listing_bench [rows=100000]
//
// Prints rows per second of the whole run (writer calls go to a writer that only counts
// them), the share of the run spent evaluating expressions (the same expressions evaluated
// over the same rows without the engine, side by side), and what one parse of the
// definition's expressions costs against one record, with the per-record cost at a tenth
// of the rows and at all of them: the parse cache keeps the per-record cost flat.
#include "common/Dates.h"
#include "listings/ArrayDataset.h"
#include "listings/ExpressionParser.h"
#include "listings/ListingExpression.h"
#include "listings/QZListado.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class CountingWriter : public ListingWriter
{
public:
    bool lOk() const override { return true; }
    void SetCabecera(const std::string &, const std::string &, bool) override {}
    void SetLeyenda(const std::string &) override {}
    void AddColumn(const WriterColumn &) override {}
    void AddGroup(const std::vector<std::string> &) override { ++calls; }
    void AddRow(const Row &) override { ++calls; }
    void AddTotal(const std::string &, const Row &) override { ++calls; }
    void Eject() override {}
    void End() override {}
    static inline long calls = 0;
};

std::shared_ptr<ArrayDataset> dataset(int count)
{
    std::vector<ListingField> fields = {
        {"Familia", "Articulos", "", 'C'}, {"Subfamilia", "Articulos", "", 'C'}, {"Codigo", "Articulos", "", 'C'},
        {"Nombre", "Articulos", "", 'C'},  {"Unidades", "Lineas", "", 'N'},      {"Precio", "Lineas", "", 'N'},
        {"Coste", "Lineas", "", 'N'},      {"Fecha", "Lineas", "", 'D'},         {"Activo", "Articulos", "", 'L'},
        {"Descuento", "Lineas", "", 'N'}};
    Rows rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int family = i * 20 / count, sub = (i * 100 / count) % 5;
        rows.push_back({"FAM" + std::to_string(family), "SUB" + std::to_string(sub), "  A" + std::to_string(100000 + i),
                        "Articulo de prueba numero " + std::to_string(i), double(i % 7), 10.0 + (i % 13),
                        6.5 + (i % 11), makeDate(2026, 1 + i % 12, 1 + i % 28), i % 3 != 0, double(i % 4) * 5});
    }
    return std::make_shared<ArrayDataset>(std::move(fields), std::move(rows));
}

QZListadoColumna column(const std::string &contenido, const std::string &tipo, bool totalizar,
                        const std::string &total = {})
{
    QZListadoColumna c;
    c.Contenido = contenido;
    c.Tipo = tipo;
    c.Totalizar = totalizar;
    c.Total = total;
    return c;
}

void define(QZListado &listing)
{
    QZListadoGrupo family, sub;
    family.Expresion = ":Articulos.Familia";
    family.Contenido = "'Familia: ' + :Articulos.Familia";
    sub.Expresion = ":Subfamilia";
    sub.Contenido = "'Subfamilia: ' + :Subfamilia + ' de ' + :Familia";
    listing.aGrupos = {family, sub};
    listing.aColumnas = {
        column("ALLTRIM(:Codigo) + ' ' + LEFT(:Nombre, 20)", "C", false),
        column(":Unidades * :Precio", "N", true),
        column(":Unidades * :Coste", "N", true),
        column("#2 - #3", "N", true),
        column("IIF(#2 = 0, 0, #4 * 100 / #2)", "N", true, "#4*100/#2"),
        column("DTOC(:Fecha)", "C", false),
        column("IIF(:Activo, 'Si', 'No')", "C", false),
        column("MAX(:Descuento, 0) * #2 / 100", "N", true),
        column("#2 - #8", "N", true),
        column("TOSTR(:Unidades) + ' uds'", "C", false),
    };
}

// The evaluations the run makes per record (group values, then each column), without the
// engine around them.
double evaluatorOnly(QZListado &listing, ListingDataset &data)
{
    std::vector<CompiledExpression> groups, columns;
    for (const QZListadoGrupo &g : listing.aGrupos)
        groups.push_back(compileListingExpression(g.Expresion, &data, 0));
    for (size_t i = 0; i < listing.aColumnas.size(); ++i)
        columns.push_back(compileListingExpression(listing.aColumnas[i].Contenido, &data, int(i + 1)));
    data.Open();
    const auto start = Clock::now();
    Row row;
    for (; !data.Eof(); data.Skip()) {
        for (const CompiledExpression &g : groups)
            evaluateListingExpression(g, &data, nullptr);
        row.clear();
        for (const CompiledExpression &c : columns)
            row.push_back(evaluateListingExpression(c, &data, &row));
    }
    const double seconds = secondsSince(start);
    data.Close();
    return seconds;
}

double run(QZListado &listing, int count)
{
    listing.oDataset = dataset(count);
    const auto start = Clock::now();
    listing.Print();
    return secondsSince(start);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyProgramDateSettings();
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    setListingWriterFactory([](const std::string &, std::optional<bool> &, std::string &, bool) {
        return std::make_unique<CountingWriter>();
    });
    QZListado listing("BENCH");
    define(listing);

    std::vector<std::string> texts;
    for (const QZListadoGrupo &g : listing.aGrupos)
        texts.insert(texts.end(), {g.Expresion, g.Contenido});
    for (const QZListadoColumna &c : listing.aColumnas) {
        texts.push_back(c.Contenido);
        if (!c.Total.empty())
            texts.push_back(c.Total);
    }
    auto parseStart = Clock::now();
    for (const std::string &text : texts)
        parseExpression(text, true);
    const double parseSeconds = secondsSince(parseStart);

    const double tenthSeconds = run(listing, count / 10);
    CountingWriter::calls = 0;
    const double fullSeconds = run(listing, count);
    const long calls = CountingWriter::calls;
    auto data = dataset(count);
    const double evalSeconds = evaluatorOnly(listing, *data);

    std::printf("rows: %d, writer calls: %ld\n", count, calls);
    std::printf("whole run: %.3f s, %.0f rows/s\n", fullSeconds, count / fullSeconds);
    std::printf("evaluating expressions alone: %.3f s, %.0f%% of the run\n", evalSeconds,
                100.0 * evalSeconds / fullSeconds);
    std::printf("per record: %.2f us at %d rows, %.2f us at %d rows\n", 1e6 * tenthSeconds / (count / 10),
                count / 10, 1e6 * fullSeconds / count, count);
    std::printf("one parse of the definition's %zu expressions: %.1f us (%.1f records' worth), once per text\n",
                texts.size(), 1e6 * parseSeconds, parseSeconds / (fullSeconds / count));
    return 0;
}
