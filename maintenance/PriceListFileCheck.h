#pragma once
// Whether an unpacked price-list database may be installed: it opens with the installation's
// price-list password, SQLite's integrity check answers "ok" and the four columns of its
// articles (Referencia, EAN, Descripcion, PVP) read. Every installation of a price list runs
// it, whoever asks for the installation.
#include <string>

// The empty text when the file can be installed, else why not (Spanish). Without a password
// nothing can be checked, so nothing is accepted.
std::string checkPriceListFile(const std::string &path, const std::string &password);
