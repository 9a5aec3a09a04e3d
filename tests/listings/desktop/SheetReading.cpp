/*
 * Reads a spreadsheet back by running a Python script from the test sources that prints the
 * workbook as JSON. The two lookups walk its sheets array to one sheet's cells or to its column
 * widths.
 */
#include "SheetReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QJsonObject readWorkbook(const std::string &file)
{
    QProcess python;
    python.start("/usr/bin/python3", {QString(TEST_SOURCE_DIR) + "/read_sheet.py", QString::fromStdString(file)});
    // A run that fails, exits non-zero or takes over 60 seconds gives an empty object.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonObject sheetCell(const QJsonObject &workbook, int sheet, const QString &cell)
{
    return workbook["sheets"].toArray()[sheet].toObject()["cells"].toObject()[cell].toObject();
}

double columnWidth(const QJsonObject &workbook, int sheet, const QString &column)
{
    return workbook["sheets"].toArray()[sheet].toObject()["widths"].toObject()[column].toDouble();
}
