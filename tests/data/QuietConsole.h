#pragma once
#include "data/DatabaseBuilder.h"

#include <string>

// A build console that shows nothing and answers every question with no.
class QuietConsole : public BuildConsole
{
public:
    void write(const std::string &) override {}
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &) override {}
};
