/*
 * Named pictures are resolved through GETPICTURE before XNoEdit receives the mask.
 */
#include "forms/TNoEdit.h"

#include "forms/NamedPictures.h"

void TNoEdit::SetPicture(const std::string &picture)
{
    XNoEdit::SetPicture(GETPICTURE(picture));
}
