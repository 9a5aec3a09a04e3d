/*
 * Installs the desktop side of listings by setting global hooks: the writer factory builds a
 * TListado for each listing, and the three dialog hooks on QZListado point at the desktop select,
 * edit and save-as functions.
 */
#include "listings/desktop/ListingDesktop.h"

#include "listings/QZListado.h"
#include "listings/desktop/QZListadoEdit.h"
#include "listings/desktop/QZListadoSaveAs.h"
#include "listings/desktop/QZListadoSelect.h"
#include "listings/desktop/TListado.h"

void installListingDesktop()
{
    // The factory passes its arguments through unchanged; spreadsheet and printer are references,
    // so TListado can change the caller's values.
    setListingWriterFactory([](const std::string &title, std::optional<bool> &spreadsheet, std::string &printer,
                               bool dialog) -> std::unique_ptr<ListingWriter> {
        return std::make_unique<TListado>(title, spreadsheet, printer, dialog);
    });
    QZListado::selectDialog = showListingSelect;
    QZListado::editDialog = showListingEditor;
    QZListado::saveAsDialog = askListingNumber;
}
