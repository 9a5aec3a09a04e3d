#pragma once
// Fixed words of printing.
#include <cstddef>
#include <string_view>

namespace PrintingWords {
// Pictures printed from documents come only from this folder of the program folder.
inline constexpr std::string_view picturesFolder = "Imagenes";
// The largest picture file read from there, far beyond a logo or a photograph of a page.
inline constexpr size_t longestPictureFile = 32 * 1024 * 1024;
inline constexpr std::string_view backupTwice = "Printer:Backup() recursivo !!!";
inline constexpr std::string_view restoreWithoutBackup = "Printer:Restore() sin Backup previo !!!";
// Name pattern of the private temporary file of a document sent by e-mail.
inline constexpr std::string_view mailPdfPattern = "murvex-XXXXXX.pdf";
}  // namespace PrintingWords
