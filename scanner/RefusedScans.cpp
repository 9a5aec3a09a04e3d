#include "scanner/RefusedScans.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/RotatingLog.h"
#include "kit/TLabel.h"
#include "scanner/WaveSounds.h"
#include "touch/MetroMsgProcedures.h"

#include <QPointer>

namespace {

struct Notice
{
    QPointer<TMetroMsg> box;
    bool opening = false;  // the box is being shown (its show lets other events run)
    int count = 0;         // codes told by the box on screen or being shown
    std::string last;
    int total = 0;
};

Notice &notice()
{
    static Notice state;
    return state;
}

}  // namespace

std::string refusedScansText(int count, const std::string &last)
{
    if (count <= 1)
        return "No se ha anotado el código leído \""_ansi + last +
               "\": no hay ningún documento abierto donde anotarlo."_ansi;
    return "No se han anotado "_ansi + std::to_string(count) + " códigos leídos (el último, \""_ansi + last +
           "\"): no hay ningún documento abierto donde anotarlos."_ansi;
}

void refuseScans(const std::vector<QString> &codes)
{
    if (codes.empty())
        return;
    logRefusedScans(codes);
    Notice &state = notice();
    for (size_t i = 0; i < codes.size(); ++i)
        captureSounds().Play(KeypadWords::notFoundSound);
    state.total += int(codes.size());
    const bool shown = state.opening || isBoxOpen(state.box);
    state.count = (shown ? state.count : 0) + int(codes.size());
    state.last = fromQt(codes.back());
    if (state.opening)
        return;  // the box being shown tells them once it is up
    if (shown) {
        state.box->oTexto->setCaption(refusedScansText(state.count, state.last));
        debugLog(refusedScansText(state.count, state.last));
        return;
    }
    // Codes refused while the box is being shown join it: one box, with the true count.
    state.opening = true;
    const int count = state.count;
    state.box = METROMSGINFO(refusedScansText(count, state.last), "Aceptar", false);
    state.opening = false;
    if (state.count != count && isBoxOpen(state.box))
        state.box->oTexto->setCaption(refusedScansText(state.count, state.last));
    debugLog(refusedScansText(state.count, state.last));
}

void logRefusedScans(const std::vector<QString> &codes)
{
    std::string line = "Códigos leídos no anotados:"_ansi;
    for (const QString &code : codes)
        line += " " + fromQt(code);
    SAVELOG(Value(line));
}

int refusedScanCount()
{
    return notice().total;
}
