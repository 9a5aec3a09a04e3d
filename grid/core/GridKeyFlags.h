#pragma once
// The modifier keys held with a key, as the grid's key handlers receive them.
#include <QtCore/qnamespace.h>

namespace GridKeyFlags {
enum : int { Ctrl = 1, Shift = 2, Alt = 4 };

// The flags of the modifiers held with a key event.
inline int of(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= Ctrl;
    if (modifiers & Qt::ShiftModifier)
        flags |= Shift;
    if (modifiers & Qt::AltModifier)
        flags |= Alt;
    return flags;
}
}  // namespace GridKeyFlags
