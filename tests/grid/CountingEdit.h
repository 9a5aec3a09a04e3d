#pragma once
#include "forms/TEdit.h"

// An edit that counts how often its editing starts.
class CountingEdit : public TEdit
{
public:
    using TEdit::TEdit;
    int started = 0;
    void GotFocus() override
    {
        ++started;
        TEdit::GotFocus();
    }
};
