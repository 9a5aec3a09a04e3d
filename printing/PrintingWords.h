#pragma once
// Fixed words of printing.
#include <string_view>

namespace PrintingWords {
// Pictures printed from documents come only from this folder of the program folder.
inline constexpr std::string_view picturesFolder = "Imagenes";
inline constexpr std::string_view backupTwice = "Printer:Backup() recursivo !!!";
inline constexpr std::string_view restoreWithoutBackup = "Printer:Restore() sin Backup previo !!!";
// Name pattern of the private temporary file of a document sent by e-mail.
inline constexpr std::string_view mailPdfPattern = "murvex-XXXXXX.pdf";
}  // namespace PrintingWords
