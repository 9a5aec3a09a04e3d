#pragma once
// Gives the listing object its desktop side: the paged writer (printer or spreadsheet)
// and the selection, save-as and editor dialogs.
void installListingDesktop();
