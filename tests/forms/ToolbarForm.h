#pragma once
#include "forms/TForm.h"

// A created 400 x 200 form with a toolbar, not yet shown.
inline TForm *toolbarForm()
{
    auto *form = new TForm;
    form->lToolbar = true;
    form->nClientWidth = 400;
    form->nClientHeight = 200;
    form->Create();
    return form;
}
