#pragma once
// What poppler reads in a PDF: its page count and size, and the text of a page.
#include <string>

struct PdfPageSize
{
    double width = 0, height = 0;  // points
};

int pdfPages(const std::string &file);
PdfPageSize pdfPageSize(const std::string &file);
// The text of one page (from 1), or of every page with 0.
std::string pdfText(const std::string &file, int page = 0);
