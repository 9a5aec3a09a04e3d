#pragma once
// The outside programs the printing tests check against: zint's module dump, zbarimg's
// decoding and poppler's text boxes.
#include <QImage>
#include <QStringList>
#include <string>

// Runs a program and answers what it wrote on standard output ("" when it failed).
std::string runTool(const QString &program, const QStringList &arguments);

// zint's modules of one linear symbol ("1" bar, "0" space), padded with spaces to a
// multiple of four, as its dump writes them.
std::string zintModules(int symbology, const std::string &data, const QStringList &options = {});
// The modules padded the same way, to compare with zintModules.
std::string paddedToNibbles(std::string modules);

// The texts zbarimg reads in the image file, one per line; options are added to its own.
std::string zbarDecode(const std::string &imageFile, const QStringList &options = {});
