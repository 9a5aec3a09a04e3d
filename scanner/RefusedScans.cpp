#include "scanner/RefusedScans.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "kit/TLabel.h"
#include "scanner/WaveSounds.h"
#include "touch/MetroMsgProcedures.h"

#include <QPointer>

namespace {

struct Notice
{
    QPointer<TMetroMsg> box;
    int count = 0;  // codes told by the box on screen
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
    Notice &state = notice();
    for (size_t i = 0; i < codes.size(); ++i)
        captureSounds().Play(KeypadWords::notFoundSound);
    state.total += int(codes.size());
    if (!isBoxOpen(state.box))
        state.count = 0;
    state.count += int(codes.size());
    const std::string text = refusedScansText(state.count, fromQt(codes.back()));
    if (isBoxOpen(state.box)) {
        state.box->oTexto->setCaption(text);
        return;
    }
    state.box = METROMSGINFO(text, "Aceptar", false);
}

int refusedScanCount()
{
    return notice().total;
}
