/*
 * Runs the pdfinfo and pdftotext command-line tools as child processes and reads their standard
 * output. The page count and page size are parsed out of pdfinfo's report, and the text comes from
 * pdftotext writing to standard output.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A process that fails to start or runs past 60 seconds gives an empty string. The callers
    // then turn that into 0 pages, a zero size or no text.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

int pdfPages(const std::string &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {QString::fromStdString(file)}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

PdfPageSize pdfPageSize(const std::string &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(run("pdfinfo", {QString::fromStdString(file)}));
    return match.hasMatch() ? PdfPageSize{match.captured(1).toDouble(), match.captured(2).toDouble()} : PdfPageSize{};
}

std::string pdfText(const std::string &file, int page)
{
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    arguments << QString::fromStdString(file) << "-";
    return run("pdftotext", arguments).toStdString();
}
