/*
 * Wraps the text checks for tax identifiers and accounts around an edit control, writing the
 * cleaned or expanded value back into it.
 */
#include "forms/EditChecks.h"

#include "common/TaxIdentifier.h"
#include "forms/TEdit.h"
#include "kit/Colour.h"

bool VALIDNIF(TEdit *edit)
{
    if (!edit)
        return false;
    bool valid = false;
    // The text overload returns the cleaned identifier and sets valid. The edit is rewritten only
    // when valid; otherwise its text turns red and stays as typed.
    const std::string cleaned = VALIDNIF(edit->xValue().text(), &valid);
    if (valid) {
        edit->SetValue(cleaned);
        edit->setTextColour(-1);
    } else {
        edit->setTextColour(rgbColour(255, 0, 0));
    }
    return valid;
}

void VALIDCTA(TEdit *edit)
{
    if (!edit)
        return;
    const std::string typed = edit->xValue().text();
    const std::string expanded = VALIDCTA(typed);
    // SetValue runs only when the expansion changed the text.
    if (expanded != typed)
        edit->SetValue(expanded);
}
