#pragma once
// One wait box on screen for everything that waits at once: a request waiting on the server
// and the catalogue download that made it share the box ("Cancelar" only), so that it neither
// stacks a second box over the first nor closes and opens again between them. The box opens
// with the first hold and closes when the last one ends; a cancel by the person cancels every
// hold on it. A hold that brings its own text shows it while it lasts; the others leave the
// text as it is.
#include "touch/TMetroMsg.h"

#include <QPointer>

#include <memory>
#include <string>

class WaitBoxHold
{
public:
    enum class Text { Own, Joining };
    explicit WaitBoxHold(const std::string &text, Text shown = Text::Own);
    ~WaitBoxHold();
    WaitBoxHold(const WaitBoxHold &) = delete;
    WaitBoxHold &operator=(const WaitBoxHold &) = delete;

    // The person cancelled the box.
    bool cancelled() const;
    TMetroMsg *box() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::string m_textBefore;
    std::string m_text;
    bool m_ownText;
};
