#pragma once
// A workbook read back by openpyxl: per sheet its name, its cells (value, type letter,
// bold, size, fill, number format) and its column widths.
#include <QJsonObject>
#include <string>

QJsonObject readWorkbook(const std::string &file);
// The cell's description on the sheet; an empty object when the cell is empty.
QJsonObject sheetCell(const QJsonObject &workbook, int sheet, const QString &cell);
double columnWidth(const QJsonObject &workbook, int sheet, const QString &column);
