#pragma once
// Timing marks for the debug output.
#include "common/Value.h"

// With true, or before any mark: sets the mark to now. Otherwise writes the seconds since
// the mark (after the label, when one is given) to the debug output and sets the mark.
void MEDIRTIEMPO(const Value &labelOrReset = {});
