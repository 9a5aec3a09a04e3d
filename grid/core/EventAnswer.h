#pragma once
// What a grid event's handler answered: nothing (the grid does the step itself),
// 0 (refused), 1 (done by the handler, reload the rows on screen) or 2 (done by the
// handler, reload everything). Any other value counts as done, like 2.
#include "common/Value.h"

enum class EventAnswer { None, Refused, ReloadScreen, ReloadAll };

inline EventAnswer eventAnswer(const Value &result)
{
    if (result.isNil())
        return EventAnswer::None;
    if (result.isLogical())
        return result.logical() ? EventAnswer::ReloadScreen : EventAnswer::Refused;
    const double n = result.number();
    if (n == 0)
        return EventAnswer::Refused;
    if (n == 1)
        return EventAnswer::ReloadScreen;
    return EventAnswer::ReloadAll;
}
