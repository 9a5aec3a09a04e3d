/*
 * Puts the build's MURVEX_VERSION text into the Qt application object's version.
 */
#include "app/ProgramVersion.h"

#include <QCoreApplication>

void setProgramVersion()
{
    QCoreApplication::setApplicationVersion(QStringLiteral(MURVEX_VERSION));
}
