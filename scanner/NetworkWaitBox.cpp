#include "scanner/NetworkWaitBox.h"

#include "touch/MetroMsgProcedures.h"
#include "touch/TMetroMsg.h"

#include <QPointer>

namespace {

class NetworkWaitBox : public NetworkWait
{
public:
    explicit NetworkWaitBox(const std::string &text) : m_box(METROMSGNOWAIT(text, "Cancelar")) {}
    ~NetworkWaitBox() override
    {
        if (m_box)
            m_box->Close(true, false);
    }
    bool cancelled() const override { return !isBoxOpen(m_box); }

private:
    QPointer<TMetroMsg> m_box;
};

} // namespace

void installNetworkWaitBox()
{
    setNetworkWaitFactory([](const std::string &text) -> std::unique_ptr<NetworkWait> {
        return std::make_unique<NetworkWaitBox>(text);
    });
}
