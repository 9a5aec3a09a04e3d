#pragma once
// What poppler reads back from a PDF: the words with their boxes (points, origin top left),
// the page count, the words set in a bold font, the images, and pages as pictures.
#include <QImage>
#include <string>
#include <vector>

struct PdfWord
{
    std::string text;  // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;      // from 1
};

std::vector<PdfWord> pdfWords(const std::string &pdfFile);
// The first word with that text; a word with an empty text when there is none.
PdfWord pdfWord(const std::vector<PdfWord> &words, const std::string &text);
int pdfPageCount(const std::string &pdfFile);
// The texts pdftohtml marks bold.
std::vector<std::string> pdfBoldTexts(const std::string &pdfFile);
// How many images the PDF shows.
int pdfImageCount(const std::string &pdfFile);
// One page drawn at that resolution.
QImage pdfPage(const std::string &pdfFile, int page, int dpi);
