/*
 * Routes the text to METROMSGALERT when it exists, otherwise to the debug log.
 */
#include "serverlink/MurvexAlerts.h"

#include "common/CallByName.h"
#include "common/DebugLog.h"

void murvexAlert(const std::string &text)
{
    if (FUNCEXISTS("METROMSGALERT"))
        FUNCEXECUTE("METROMSGALERT", {Value(text)});
    else
        debugLog(text);
}
