#pragma once
#include "data/DatabaseBuilder.h"

#include <functional>
#include <string>

// The build window of a user who accepts a partial copy.
class AcceptingWindow : public BuildWindow
{
public:
    void write(const std::string &) override {}
    bool askYesNo(const std::string &) override { return true; }
    void message(const std::string &) override {}
    bool forcedCopyRequested() override { return false; }
    bool run(const std::function<bool(bool)> &build, bool) override { return build(false); }
};
