#pragma once
// The keyboard class the forms create; the program may give it behaviour of its own.
#include "touch/XKeyboard.h"

class TKeyboard : public XKeyboard
{
    Q_OBJECT
public:
    using XKeyboard::XKeyboard;
};
