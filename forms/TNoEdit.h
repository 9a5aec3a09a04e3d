#pragma once
// The program's read-only box: its picture may be a named picture.
#include "kit/XNoEdit.h"

class TNoEdit : public XNoEdit
{
public:
    using XNoEdit::XNoEdit;

    void SetPicture(const std::string &picture) override;
};
