/*
 * Counts the catalogue wait boxes now open, so that downloadUnderWay answers whether any is, and
 * registers the named function that makes one; each box holds its touch box through a WaitBoxHold.
 */
#include "scanner/CatalogueWaitBox.h"

#include "common/CallByName.h"
#include "touch/MetroMsgProcedures.h"

namespace {
int openBoxes = 0;
}

CatalogueWaitBox::CatalogueWaitBox(const std::string &text) : m_hold(std::make_unique<WaitBoxHold>(text))
{
    ++openBoxes;
}

bool CatalogueWaitBox::downloadUnderWay()
{
    return openBoxes > 0;
}

CatalogueWaitBox::~CatalogueWaitBox()
{
    Close();
}

bool CatalogueWaitBox::IsOpen() const
{
    return m_hold && !m_hold->cancelled();
}

// Only a box still holding counts down, so a Close followed by the destructor's Close lowers the
// count once.
void CatalogueWaitBox::Close()
{
    if (m_hold)
        --openBoxes;
    m_hold.reset();
}

TMetroMsg *CatalogueWaitBox::box() const
{
    return m_hold ? m_hold->box() : nullptr;
}

void registerCatalogueWaitBox()
{
    registerFunction(CatalogueUpdate::WaitWindowFunction, [](const Arguments &arguments) {
        return Value(std::shared_ptr<Object>(
            std::make_shared<CatalogueWaitBox>(arguments.empty() ? std::string() : arguments[0].text())));
    });
}
