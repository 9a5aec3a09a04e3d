/*
 * Runs the catalogue download inside one network wait and turns how it ended into a
 * CatalogueOutcome, telling the person of a server failure and, when asked, of a success or an
 * interruption. The download stamp in Config is read before and after, and comparing the two tells
 * a finished download from one given up. The other functions build the Spanish texts shown after a
 * document was sent or could not be.
 */
#include "scanner/ServerOutcome.h"

#include "common/UserErrorText.h"
#include "common/Value.h"
#include "data/DataSource.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/MurvexAlerts.h"
#include "serverlink/MurvexConnection.h"
#include "serverlink/NetworkWait.h"
#include "touch/MetroMsgProcedures.h"

#include <optional>

namespace {

Value lastDownload(TDataSource &db)
{
    Value stamp;
    silentBlock([&] { stamp = db.QueryValue("SELECT MurvexUpdate FROM Config LIMIT 1"); });
    return stamp;
}

std::string articleCount(TDataSource &db)
{
    double count = 0;
    silentBlock([&] { count = db.QueryValue("SELECT count(*) FROM Articulos", 0).number(); });
    // The count arrives as a double and is cut to a whole number; 1 takes the singular, every
    // other count, 0 included, the plural.
    const int64_t whole = int64_t(count);
    return whole == 1 ? "1 artículo"_ansi : std::to_string(whole) + " artículos"_ansi;
}

}  // namespace

CatalogueOutcome refreshCatalogue(TDataSource &db, const std::function<void()> &refreshConfig, bool confirm,
                                  bool asConnectionTest)
{
    // Stays NoConnection when the block returns before the download, as when OPENMURVEX gives no
    // client.
    CatalogueOutcome outcome = CatalogueOutcome::NoConnection;
    protectedBlock([&] {
        // The connection and the download: one wait for the person, one box.
        std::optional<NetworkWaitSpan> wait(std::in_place);
        const std::shared_ptr<TMurvexDataSource> client = OPENMURVEX(true);
        // The connection is closed even when the download fails.
        const MurvexClientCloser closer(client);
        if (!client)
            return;
        const Value before = lastDownload(db);
        try {
            GetUpdate(*client, db, refreshConfig);
        } catch (const ErrorObject &error) {
            outcome = CatalogueOutcome::Failed;
            // Only errors of the server link (subsystem WEBDB) are told here; any other error,
            // such as one of the local database, is rethrown to protectedBlock with the outcome
            // already Failed.
            if (error.subsystem != "WEBDB")
                throw;
            wait.reset();
            murvexAlert(std::string(ServerOutcomeWords::catalogueFailed) + "\n" + userErrorText(error) + "\n\n" +
                          ServerOutcomeWords::catalogueKept);
            return;
        }
        // The download stores its server time only when it was not given up.
        outcome = lastDownload(db) == before ? CatalogueOutcome::Interrupted : CatalogueOutcome::Updated;
        wait.reset();
        if (asConnectionTest)
            murvexUpdateCheck(*client);
        if (!confirm)
            return;
        if (outcome == CatalogueOutcome::Updated)
            METROMSGINFO(std::string(ServerOutcomeWords::catalogueUpdated) + "\n" + articleCount(db) +
                         " en este dispositivo.");
        else
            METROMSGINFO(ServerOutcomeWords::catalogueInterrupted);
    });
    // Outside the protected block, so the test is remembered even when an error escaped it; every
    // outcome but NoConnection counts as the server reached.
    if (asConnectionTest)
        rememberMurvexTest(outcome != CatalogueOutcome::NoConnection);
    return outcome;
}

std::string notSentText(const std::string &cause)
{
    return std::string(ServerOutcomeWords::notSent) + "\n" + cause + "\n\n" + ServerOutcomeWords::keptOnDevice;
}

std::string sentText(const std::string &kind, int64_t number, size_t lines, int64_t takenNumber)
{
    std::string text = std::string(ServerOutcomeWords::sent) + "\n" + kind + " " + std::to_string(number);
    // One sentence for a single line, another for every other count (0 included).
    if (lines == 1)
        text += ", 1 línea."_ansi;
    else
        text += ", " + std::to_string(lines) + " líneas."_ansi;
    // Both 0 and a number equal to the one sent mean it kept its number. Example: ("Inventario",
    // 7, 3, 5) gives "Inventario 7, 3 líneas." followed by the note that 5 was taken.
    if (takenNumber != 0 && takenNumber != number)
        text += "\nEl servidor ya tenía otro documento con el número "_ansi + std::to_string(takenNumber) +
                ": se ha dejado como estaba, y este se ha enviado con el número "_ansi + std::to_string(number) + ".";
    return text;
}

std::string alreadyOnServerText(const std::string &kind, int64_t number)
{
    return std::string(ServerOutcomeWords::alreadyOnServer) + "\n" + kind + " " + std::to_string(number) + ".";
}
