#include "scanner/NetworkWaitBox.h"

#include "common/AnsiLiteral.h"
#include "touch/MetroMsgProcedures.h"
#include "scanner/WaitBoxHold.h"
#include "touch/TMetroMsg.h"

#include <QPointer>

namespace {

// A request's wait: the wait box on screen when there is one (the catalogue download's), else
// a box of its own.
class NetworkWaitBox : public NetworkWait
{
public:
    explicit NetworkWaitBox(const std::string &text) : m_hold(text, WaitBoxHold::Text::Joining) {}
    bool cancelled() const override { return m_hold.cancelled(); }

private:
    WaitBoxHold m_hold;
};

} // namespace

void installNetworkWaitBox()
{
    setNetworkWaitFactory([](const std::string &text) -> std::unique_ptr<NetworkWait> {
        return std::make_unique<NetworkWaitBox>(text);
    });
}

struct ConnectionTestBox::State
{
    QPointer<TMetroMsg> box;
};

namespace {

// A request's view of the test's box: it neither opens nor closes it.
class SharedWait : public NetworkWait
{
public:
    explicit SharedWait(std::shared_ptr<const QPointer<TMetroMsg>> box) : m_box(std::move(box)) {}
    bool cancelled() const override { return !isBoxOpen(*m_box); }

private:
    std::shared_ptr<const QPointer<TMetroMsg>> m_box;
};

}  // namespace

std::string ConnectionTestBox::text(const std::string &server)
{
    return "Comprobando la conexión con el servidor "_ansi + server + "...";
}

ConnectionTestBox::ConnectionTestBox(const std::string &server) : m_state(std::make_shared<State>())
{
    m_state->box = METROMSGNOWAIT(text(server), "Cancelar");
    std::shared_ptr<const QPointer<TMetroMsg>> box(m_state, &m_state->box);
    m_previous = setNetworkWaitFactory([box](const std::string &) -> std::unique_ptr<NetworkWait> {
        return std::make_unique<SharedWait>(box);
    });
}

ConnectionTestBox::~ConnectionTestBox()
{
    setNetworkWaitFactory(m_previous);
    if (m_state->box)
        m_state->box->Close(true, false);
}
