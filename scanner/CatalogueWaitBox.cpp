#include "scanner/CatalogueWaitBox.h"

#include "common/CallByName.h"
#include "touch/MetroMsgProcedures.h"

CatalogueWaitBox::CatalogueWaitBox(const std::string &text) : m_box(METROMSGNOWAIT(text)) {}

CatalogueWaitBox::~CatalogueWaitBox()
{
    Close();
}

bool CatalogueWaitBox::IsOpen() const
{
    return isBoxOpen(m_box);
}

void CatalogueWaitBox::Close()
{
    if (isBoxOpen(m_box))
        m_box->Close(true);
}

void registerCatalogueWaitBox()
{
    registerFunction(CatalogueUpdate::WaitWindowFunction, [](const Arguments &arguments) {
        return Value(std::shared_ptr<Object>(
            std::make_shared<CatalogueWaitBox>(arguments.empty() ? std::string() : arguments[0].text())));
    });
}
