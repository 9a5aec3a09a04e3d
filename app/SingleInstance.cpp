/*
 * Guards one running program per program folder through a named event whose name is built from
 * that folder. claim creates the event and listens on it; a later start that finds it existing
 * gets false. A knock from a later start arrives here as a WindowNotification event whose code is
 * anotherStartCode, and event runs onAnotherStart for it. Any other outcome of NamedEventListen is
 * logged and counted as a claim, so the program still starts.
 */
#include "app/SingleInstance.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/NamedEvent.h"
#include "common/RotatingLog.h"
#include "common/WindowNotification.h"

#include <QDir>

namespace {

constexpr int anotherStartCode = 1;

}  // namespace

// cleanPath makes spellings of one folder, such as one with a trailing separator, give one event
// name.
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
    case NamedEventResult::created:
        return true;
    default:
        // Runs all the same, unguarded, rather than not at all; the log tells why.
        SAVELOG(Value((m_path.isEmpty() ? std::string("No hay carpeta privada para el aviso entre programas")
                                        : "No se puede usar el aviso entre programas en " + fromQt(m_path)) +
                      ": el programa se inicia sin comprobar si ya se está ejecutando."_ansi));
        return true;
    }
}

bool SingleInstance::event(QEvent *event)
{
    if (event->type() == WindowNotification::eventType()) {
        if (static_cast<WindowNotification *>(event)->code() == anotherStartCode && onAnotherStart)
            onAnotherStart();
        // Every WindowNotification stops here, whatever its code, and never reaches
        // QObject::event.
        return true;
    }
    return QObject::event(event);
}
