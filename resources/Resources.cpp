/*
 * Registers the static library's built-in Qt resources.
 */
#include "resources/Resources.h"

#include <QtCore/qresource.h>

static void initMurvexResources()
{
    Q_INIT_RESOURCE(murvex);
}

void initResources()
{
    initMurvexResources();
}
