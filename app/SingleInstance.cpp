#include "app/SingleInstance.h"

#include "common/Ansi.h"
#include "common/NamedEvent.h"
#include "common/WindowNotification.h"

#include <QDir>

namespace {

constexpr int anotherStartCode = 1;

}  // namespace

SingleInstance::SingleInstance(const std::string &programFolder)
    : m_name("Murvex:" + QDir::cleanPath(toQt(programFolder)).toStdString()),
      m_path(NamedEventPath(m_name))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    switch (NamedEventListen(m_name, this, anotherStartCode, &m_listener)) {
    case NamedEventResult::alreadyExists:
        return false;
    default:
        return true;  // runs all the same, unguarded, rather than not at all when the event fails
    }
}

bool SingleInstance::event(QEvent *event)
{
    if (event->type() == WindowNotification::eventType()) {
        if (static_cast<WindowNotification *>(event)->code() == anotherStartCode && onAnotherStart)
            onAnotherStart();
        return true;
    }
    return QObject::event(event);
}
