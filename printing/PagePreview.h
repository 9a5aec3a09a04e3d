#pragma once
// The preview window of a document's recorded pages, with a button that prints them.
class QPrinter;
class QDialog;
class XPrinter;

// Builds the window (not shown yet), so that callers and tests can look at it.
QDialog *createPagePreview(const XPrinter &pages, QPrinter &printer);
// Shows it modally, maximised or at its normal size.
void showPagePreview(const XPrinter &pages, QPrinter &printer, bool maximised);
