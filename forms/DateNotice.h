#pragma once
// Telling the user when something becomes available.
#include "common/Value.h"

// An information box for a date before today or today, a warning box for a later date.
void FECHADISPONIBLE(Date date);
