/*
 * Reads a PDF back through poppler's command-line tools. pdftotext's bounding-box HTML becomes
 * words with their boxes and page numbers, pdfinfo gives the page count and pdftohtml's XML gives
 * the bold texts. pdfimages lists the images, and pdftoppm draws one page into an image. Every
 * reader gets its text through runTool, so a missing or failing tool yields no words, -1 pages,
 * zero images or a null image.
 */
#include "PdfReading.h"

#include "ExternalTools.h"

#include <QRegularExpression>
#include <QTemporaryDir>

std::vector<PdfWord> pdfWords(const std::string &pdfFile)
{
    const QString html = QString::fromStdString(runTool("pdftotext", {"-bbox", QString::fromStdString(pdfFile), "-"}));
    std::vector<PdfWord> words;
    int page = 0;
    // One pattern matches both page openings and word boxes in document order, so counting the
    // '<page ' matches gives each following word its page, starting at 1.
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // Undoes the entity escaping, with &amp; last so that a literal "&lt;" written as
        // "&amp;lt;" does not become "<".
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        words.push_back({text.toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble(), page});
    }
    return words;
}

PdfWord pdfWord(const std::vector<PdfWord> &words, const std::string &text)
{
    for (const PdfWord &word : words)
        if (word.text == text)
            return word;
    return {};
}

int pdfPageCount(const std::string &pdfFile)
{
    const QString info = QString::fromStdString(runTool("pdfinfo", {QString::fromStdString(pdfFile)}));
    static const QRegularExpression pages(R"(Pages:\s+(\d+))");
    const auto match = pages.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::vector<std::string> pdfBoldTexts(const std::string &pdfFile)
{
    const QString xml = QString::fromStdString(
        runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", QString::fromStdString(pdfFile)}));
    std::vector<std::string> texts;
    static const QRegularExpression bold(R"(<b>([^<]*)</b>)");
    for (auto match = bold.globalMatch(xml); match.hasNext();)
        texts.push_back(match.next().captured(1).trimmed().toStdString());
    return texts;
}

int pdfImageCount(const std::string &pdfFile)
{
    const QString list = QString::fromStdString(runTool("pdfimages", {"-list", QString::fromStdString(pdfFile)}));
    // The list starts with two heading lines, so the count is the non-empty lines less two, never
    // below zero.
    return std::max(0, int(list.split('\n', Qt::SkipEmptyParts).size()) - 2);
}

QImage pdfPage(const std::string &pdfFile, int page, int dpi)
{
    QTemporaryDir folder;
    const QString prefix = folder.path() + "/page";
    runTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                         QString::number(page), "-singlefile", QString::fromStdString(pdfFile), prefix});
    // With -singlefile the picture is named prefix plus ".png"; it is loaded before folder goes
    // out of scope and is removed.
    return QImage(prefix + ".png");
}
