/*
 * Turns every call a listing run makes on its writer into one line of text appended to a log the
 * caller owns, so a run can be compared line by line. Columns, group headings, rows, totals,
 * ejects and the end each get their own prefix. Cells are joined by '|' and heading lines by '/'.
 * lOk reports the flag given at construction, which lets a run be refused before it lists
 * anything.
 */
#pragma once
// A listing writer for tests: every call it receives becomes one line of text.
#include "common/Dates.h"
#include "listings/ListingWriter.h"

#include <string>
#include <vector>

// A null cell becomes empty text and numbers go through numberToText, giving 12.5 or -6 as the run
// tests expect; every other type uses its own toString.
inline std::string cellText(const Value &v)
{
    switch (v.type()) {
    case Value::Type::None: return "";
    case Value::Type::Text: return v.text();
    case Value::Type::Number: return numberToText(v.number());
    default: return v.toString();
    }
}

// n cells give n-1 bars, so a row of two empty cells is just "|".
inline std::string joinCells(const Row &row)
{
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += '|';
        out += cellText(row[i]);
    }
    return out;
}

class RecordingWriter : public ListingWriter
{
public:
    // Keeps a reference to log, which must outlive the writer; ok is what lOk reports.
    explicit RecordingWriter(std::vector<std::string> &log, bool ok = true) : m_log(log), m_ok(ok) {}

    bool lOk() const override { return m_ok; }
    void SetCabecera(const std::string &heading, const std::string &font, bool printDate) override
    {
        m_log.push_back("CABECERA " + heading + "|" + font + "|" + (printDate ? "fecha" : ""));
    }
    void SetLeyenda(const std::string &legend) override { m_log.push_back("LEYENDA " + legend); }
    void AddColumn(const WriterColumn &c) override
    {
        // An unset width or decimals is shown as "-", which tells a column with a named picture
        // apart from one sized 0.
        m_log.push_back("COL " + c.heading + "|" + c.type + "|" + (c.width ? std::to_string(*c.width) : "-") + "|" +
                        (c.decimals ? std::to_string(*c.decimals) : "-") + "|" + c.picture + "|" + c.alignment);
    }
    void AddGroup(const std::vector<std::string> &lines) override
    {
        // Heading lines, including any that an OnGroup handler adds, are joined by '/'.
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i)
                text += '/';
            text += lines[i];
        }
        m_log.push_back("GROUP " + text);
    }
    void AddRow(const Row &row) override { m_log.push_back("ROW " + joinCells(row)); }
    void AddTotal(const std::string &label, const Row &total) override
    {
        m_log.push_back("TOTAL " + label + ": " + joinCells(total));
    }
    void Eject() override { m_log.push_back("EJECT"); }
    void End() override { m_log.push_back("END"); }

private:
    std::vector<std::string> &m_log;
    bool m_ok;
};
