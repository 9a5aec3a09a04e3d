#include "common/AnsiLiteral.h"
#include "listings/QZListado.h"

#include "common/CallByName.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"
#include "listings/GroupChecks.h"
#include "listings/ListingProgress.h"

namespace {

constexpr const char *crlf = "\r\n";
constexpr size_t progressStep = 100;

void showAlert(const std::string &text)
{
    if (FUNCEXISTS("METROMSGALERT"))
        FUNCEXECUTE("METROMSGALERT", {Value(text)});
    else
        MSGSTOP(text);
}

bool suppressed(const Value &answer)
{
    return answer.isLogical() && !answer.logical();
}

bool wantsCount(const std::string &label)
{
    const size_t mark = label.find('#');
    return mark != std::string::npos && (mark + 1 >= label.size() || label[mark + 1] != '#');
}

Value sampleCell(const std::string &type)
{
    if (type == "C")
        return std::string();
    if (type == "N")
        return 0.0;
    if (type == "D")
        return Date{};
    if (type == "L")
        return false;
    return {};
}

// Closes the dataset however the run ends.
struct DatasetScope
{
    ListingDataset &dataset;
    ~DatasetScope() { dataset.Close(); }
};

}  // namespace

void QZListado::Listar(ListingProgress &progress)
{
    ListingDataset &dataset = *oDataset;
    progress.setOnClose([&dataset] { dataset.Finalize(); });
    dataset.Open();
    DatasetScope closer{dataset};

    const size_t columns = aColumnas.size();
    const Row zeroRow(columns, Value(0.0));
    std::string type;

    std::vector<CompiledExpression> contents(columns), sums(columns), totals(columns);
    Row sample;
    for (size_t i = 0; i < columns; ++i) {
        if (!ValidarExpresion(aColumnas[i].Contenido, contents[i], type, &zeroRow, int(i + 1))) {
            showAlert("Hay un error en el contenido de la columna " + std::to_string(i + 1) + ":" + crlf + crlf +
                      aColumnas[i].Contenido);
            return;
        }
        sample.push_back(sampleCell(type));
    }
    for (size_t i = 0; i < columns; ++i) {
        const QZListadoColumna &column = aColumnas[i];
        if (!column.Totalizar)
            continue;
        if (!column.Suma.empty() && !ValidarExpresion(column.Suma, sums[i], type, &sample, int(i + 1))) {
            showAlert("Hay un error en la expresión para la suma de la columna "_ansi + std::to_string(i + 1) + ":" +
                      crlf + crlf + column.Suma);
            return;
        }
        if (!column.Total.empty() && !ValidarExpresion(column.Total, totals[i], type, &zeroRow, int(i + 1))) {
            showAlert("Hay un error en la expresión para el total de la columna "_ansi + std::to_string(i + 1) + ":" +
                      crlf + crlf + column.Total);
            return;
        }
    }
    bool totalsWanted = wantsCount(Totales);
    for (const QZListadoColumna &column : aColumnas)
        totalsWanted = totalsWanted || column.Totalizar;

    // Groups are held by level: level 1 is the innermost group (the last of aGrupos), level
    // groups + 1 the whole listing.
    const size_t groups = aGrupos.size();
    std::vector<CompiledExpression> groupValue(groups + 2);
    std::vector<std::vector<CompiledExpression>> groupHeading(groups + 2);
    for (size_t position = 1; position <= groups; ++position) {
        const QZListadoGrupo &group = aGrupos[position - 1];
        const size_t level = groups - position + 1;
        if (!validGroupExpression(*this, group.Expresion, groupValue[level])) {
            showAlert("Hay un error en la expresión del grupo "_ansi + std::to_string(position) + ":" + crlf + crlf +
                      group.Expresion);
            return;
        }
        for (const std::string &line : groupHeadingLines(group.Contenido)) {
            if (!validGroupExpression(*this, line, groupHeading[level].emplace_back())) {
                showAlert("Hay un error en el contenido del grupo " + std::to_string(position) + ":" + crlf + crlf +
                          group.Contenido);
                return;
            }
        }
    }

    // The sums of the totalled columns of each level, as numbers: they become a row of
    // totals (none in the columns not totalled) when the level closes.
    std::vector<std::vector<double>> accumulated(groups + 2, std::vector<double>(columns, 0.0));
    std::vector<char> totalled(columns);  // char, not bool: read on every record
    for (size_t i = 0; i < columns; ++i)
        totalled[i] = aColumnas[i].Totalizar;
    auto totalsRow = [&](size_t level) {
        Row total(columns);
        for (size_t i = 0; i < columns; ++i)
            if (totalled[i])
                total[i] = accumulated[level][i];
        return total;
    };
    std::vector<long> counts(groups + 2, 0);
    std::vector<Value> lastValue(groups + 2);
    std::vector<std::vector<std::string>> queuedHeading(groups + 2);
    long records = 0;
    // The record just evaluated waits for the next one, which tells whether its group goes
    // on; two rows take turns, so that no record allocates one of its own.
    Row row, pending;
    bool hasPending = false;
    const bool closeLevels = totalsWanted || bool(OnTotal);

    auto groupPosition = [groups](size_t level) { return int(groups - level + 1); };

    // Writes the total of a level when it closed more than one item, carries its sums and
    // count to the level above, and starts it again. A group without heading lines never
    // shows its subtotals: without a heading nothing would tell what they add up. Its items
    // then count in the level above as if the group were not there, so that the totals it
    // does not show appear once further out (at the latest in the grand total).
    auto closeLevel = [&](size_t level) {
        if (counts[level] > 1) {
            const Row sums = totalsRow(level);
            Row total = sums;
            for (size_t i = 0; i < columns; ++i)
                if (totals[i].form != CompiledExpression::Form::Empty)
                    total[i] = Evaluar(totals[i], &sums);
            const bool grand = level == groups + 1;
            const bool written = grand || !groupHeading[level].empty();
            std::string label = TEXTOTOTALES(grand ? Totales : aGrupos[size_t(groupPosition(level)) - 1].Totales,
                                             double(grand ? records : counts[level]));
            const Value answer = OnTotal ? OnTotal(*this, grand ? 0 : groupPosition(level), label, total) : Value();
            if (!suppressed(answer) && written && oListado)
                oListado->AddTotal(label, total);
        }
        if (level <= groups) {
            for (size_t i = 0; i < columns; ++i)
                if (totalled[i])
                    accumulated[level + 1][i] += accumulated[level][i];
            if (groupHeading[level].empty())
                counts[level + 1] += counts[level];
            else if (counts[level] > 0)
                ++counts[level + 1];
        }
        std::fill(accumulated[level].begin(), accumulated[level].end(), 0.0);
        counts[level] = 0;
    };

    auto writeRow = [&](Row &row) {
        const Value answer = OnRow ? OnRow(*this, row) : Value();
        if (!suppressed(answer) && oListado)
            oListado->AddRow(row);
    };

    auto headingText = [&](size_t level) {
        std::vector<std::string> lines;
        for (const CompiledExpression &line : groupHeading[level])
            lines.push_back(TOSTR(Evaluar(line, nullptr)));
        return lines;
    };

    // The outermost level whose value changed on this record, 0 when none did. A change of
    // an outer group closes every group inside it, whether or not their own values changed.
    // A group of one field is compared where the dataset holds it, without a copy.
    std::vector<Value> held(groups + 1);
    std::vector<const Value *> values(groups + 1);
    auto groupBreak = [&]() -> size_t {
        size_t changed = 0;
        for (size_t level = groups; level >= 1; --level) {
            values[level] = &listingExpressionValue(groupValue[level], &dataset, nullptr, held[level]);
            if (!changed && !(*values[level] == lastValue[level]))
                changed = level;
        }
        for (size_t level = 1; level <= changed; ++level)
            lastValue[level] = *values[level];
        return changed;
    };

    // Looked up once: the loop asks for them on every record.
    std::vector<char> firstOnly(columns), lastOnly(columns);
    for (size_t i = 0; i < columns; ++i) {
        firstOnly[i] = aColumnas[i].Agrupar == "I";
        lastOnly[i] = aColumnas[i].Agrupar == "F";
    }

    progress.setMaximum(long(dataset.RecCount()));
    bool newGroup = false;
    while (!dataset.Eof() && progress.isOpen()) {
        const size_t recno = dataset.RecNo();
        if (recno % progressStep == 0) {
            progress.setPosition(long(recno));
            progress.processEvents();
            if (!progress.isOpen())
                break;
        }

        const size_t changed = groupBreak();  // levels 1 .. changed start a new group
        for (size_t level = 1; level <= changed; ++level) {
            queuedHeading[level] = headingText(level);
            newGroup = true;
        }

        if (hasPending) {
            if (!newGroup)
                for (size_t i = 0; i < columns; ++i)
                    if (lastOnly[i])
                        pending[i] = Value();
            writeRow(pending);
            hasPending = false;
        }

        if (closeLevels)
            for (size_t level = 1; level <= changed; ++level)
                closeLevel(level);

        for (size_t level = changed; level > 0; --level) {
            const int position = groupPosition(level);
            if (aGrupos[size_t(position) - 1].Pagina)
                Eject();
            std::vector<std::string> &lines = queuedHeading[level];
            const Value answer = OnGroup ? OnGroup(*this, position, lines) : Value();
            if (!suppressed(answer) && !lines.empty() && oListado)
                oListado->AddGroup(lines);
        }

        row.clear();
        row.reserve(columns);
        auto heldBack = [&](size_t i) { return firstOnly[i] && !newGroup; };
        for (size_t i = 0; i < columns; ++i)
            row.push_back(heldBack(i) ? Value() : Evaluar(contents[i], &row));
        // A second pass lets a column use the columns after it.
        for (size_t i = 0; i < columns; ++i)
            if (row[i].isNil() && !heldBack(i))
                row[i] = Evaluar(contents[i], &row);

        for (size_t i = 0; i < columns; ++i) {
            if (!totalled[i])
                continue;
            Value summed;
            const Value &add = sums[i].form != CompiledExpression::Form::Empty ? (summed = Evaluar(sums[i], &row)) : row[i];
            if (add.isNumber())
                accumulated[1][i] += add.number();
        }

        newGroup = false;
        ++records;
        ++counts[1];
        std::swap(row, pending);
        hasPending = true;
        dataset.Skip();
    }

    if (hasPending)
        writeRow(pending);
    if (closeLevels)
        for (size_t level = 1; level <= groups + 1; ++level)
            closeLevel(level);
}
