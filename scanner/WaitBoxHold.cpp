/*
 * Lets nested holds share one wait box: a function-local weak pointer names the shared state and
 * each hold keeps a strong one, so the strong count is the number of live holds, and the last hold
 * to end closes the box.
 */
#include "scanner/WaitBoxHold.h"

#include "kit/TLabel.h"
#include "touch/MetroMsgProcedures.h"

struct WaitBoxHold::Shared
{
    QPointer<TMetroMsg> box;
};

namespace {

std::weak_ptr<WaitBoxHold::Shared> &current()
{
    static std::weak_ptr<WaitBoxHold::Shared> shared;
    return shared;
}

}  // namespace

WaitBoxHold::WaitBoxHold(const std::string &text, Text shown) : m_text(text), m_ownText(shown == Text::Own)
{
    // An open box is joined, not opened again; only a hold with its own text replaces the shown
    // one, remembering it for the destructor.
    m_shared = current().lock();
    if (m_shared && isBoxOpen(m_shared->box)) {
        if (m_ownText) {
            m_textBefore = m_shared->box->oTexto->cCaption();
            m_shared->box->oTexto->setCaption(text);
        }
        return;
    }
    m_shared = std::make_shared<Shared>();
    current() = m_shared;
    m_ownText = false;  // the box's first text: nothing to give back
    m_shared->box = METROMSGNOWAIT(text, "Cancelar");
}

WaitBoxHold::~WaitBoxHold()
{
    if (!isBoxOpen(m_shared->box))
        return;
    if (m_shared.use_count() == 1) {
        // The last hold: the box goes.
        m_shared->box->Close(true, false);
        return;
    }
    // The old text goes back only while the box still shows this hold's, so a later hold's text
    // stays.
    if (m_ownText && m_shared->box->oTexto->cCaption() == m_text)
        m_shared->box->oTexto->setCaption(m_textBefore);
}

bool WaitBoxHold::cancelled() const
{
    return !isBoxOpen(m_shared->box);
}

TMetroMsg *WaitBoxHold::box() const
{
    return m_shared->box.data();
}
