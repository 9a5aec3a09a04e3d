#pragma once
// The codes the scan keeper refuses, caught here instead of told in a box for as long as this
// lives; whoever caught them before gets them again afterwards, also when a test stops early.
#include "scanner/keys/ScanKeeper.h"

#include <functional>
#include <string>
#include <vector>

class CaughtRefusals
{
public:
    CaughtRefusals() : m_previous(ScanKeeper::instance().onRefused)
    {
        ScanKeeper::instance().onRefused = [this](const std::vector<ScanKeeper::RefusedCode> &refused) {
            for (const ScanKeeper::RefusedCode &code : refused)
                codes.push_back(code.code.toStdString());
        };
    }
    ~CaughtRefusals() { ScanKeeper::instance().onRefused = m_previous; }
    CaughtRefusals(const CaughtRefusals &) = delete;
    CaughtRefusals &operator=(const CaughtRefusals &) = delete;

    std::vector<std::string> codes;  // as the keys typed them, in the order refused

private:
    std::function<void(const std::vector<ScanKeeper::RefusedCode> &)> m_previous;
};
