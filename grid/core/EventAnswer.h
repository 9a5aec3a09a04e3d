#pragma once
// What a grid event's handler answered: nothing (the grid does the step itself),
// 0 or false (refused), 1 (done by the handler, reload the rows on screen), 2 (done by
// the handler, reload everything), or any other value (done by the handler, nothing to
// reload).
#include "common/Value.h"

enum class EventAnswer { None, Refused, ReloadScreen, ReloadAll, Done };

inline EventAnswer eventAnswer(const Value &result)
{
    if (result.isNil())
        return EventAnswer::None;
    if (result.isLogical())
        return result.logical() ? EventAnswer::Done : EventAnswer::Refused;
    if (!result.isNumber())
        return EventAnswer::Done;
    const double n = result.number();
    if (n == 0)
        return EventAnswer::Refused;
    if (n == 1)
        return EventAnswer::ReloadScreen;
    if (n == 2)
        return EventAnswer::ReloadAll;
    return EventAnswer::Done;
}
