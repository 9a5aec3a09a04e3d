#pragma once
// The program's application object: the kit's, plus the decimal mark that the program's
// numbers use (the European form).
#include "kit/Application.h"

#include <string>

class TApplication : public XApplication
{
public:
    static std::string DecimalSeparator() { return ","; }
};
