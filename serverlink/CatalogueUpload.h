#pragma once
// The retail side's half of the catalogue exchange: uploading the articles, barcodes,
// variations and cards of the local company database to the scanner server, and reading an
// article's stock per store from it.
//
// What changed locally is known from the change marks (table Sincronizar: Tabla, Clave,
// Borrado, LastUpdate) that the company object writes; an article or card without a mark
// was never uploaded. The time of the last upload is the configuration record's
// MurvexUpdate, in the local clock like the change marks it is compared with. A full upload
// empties the user's catalogue on the server (not the shop's stock rows, which it does not
// send) and leaves the full-reload marker (an article row with an empty code), so the next
// download of every scanner reloads its catalogue completely. Each article travels with its
// barcodes and variations in one batch, so a batch that ran on the server but whose answer
// was lost can be sent again.
#include "common/AnsiLiteral.h"
#include "common/Value.h"

#include <functional>
#include <string>

class TDataSource;
class TMurvexDataSource;

namespace CatalogueUploadWords {
// Baja of a discontinued article.
inline constexpr const char *discontinuedMark = "S";
// Borrado of a change mark that stands for a deleted row.
inline constexpr const char *deletedMark = "S";
inline constexpr const char *articlesTable = "Articulos";
inline constexpr const char *cardsTable = "Tarjetas";
// Records between two progress reports.
inline constexpr int progressStep = 100;
// By name: (title, text, action) runs the action in the progress window, handing it a
// reporter ("start", total), ("step", reached), ("open"); without it the upload runs
// without a window.
inline constexpr const char *progressWindow = "MSGPROGRESS";
inline constexpr const char *progressTitle = "Enviar datos a Murvex";
inline constexpr const char *progressText = "Enviando el catálogo al servidor. Por favor, espere..."_ansi;
}  // namespace CatalogueUploadWords

// How an upload reports its progress: the number of articles (once), the record reached
// (every progressStep records), and whether the user still lets it run.
struct UploadProgress
{
    std::function<void(int total)> start;
    std::function<void(int record)> step;
    std::function<bool()> isOpen;
};

// Uploads what changed since the last upload (everything when full). Server errors are
// raised; the time of the last upload then stays as it was.
void DoSendUpdate(TMurvexDataSource &client, TDataSource &companyDb, bool full = false,
                  const UploadProgress &progress = {});
// DoSendUpdate on the open company inside a protected block, in the progress window when
// the program has one. False when nothing was sent or an error ended it.
bool SendUpdate(TMurvexDataSource &client, bool full = false);
// The retail side's upload command: full when asked for; asks first, then connects, sends
// and disconnects. ask: the yes/no question (No preselected).
bool MURVEXSENDDATA(bool full, const std::function<bool(const std::string &question)> &ask);

// The stock rows of the article per store for the logged-in user: {store, variation,
// Stock, StockPenC, StockPenV, StockPenT, StockRes, Existencias}. Empty for an empty article.
Rows GetStocks(TMurvexDataSource &client, const std::string &article);
