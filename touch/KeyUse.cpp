/*
 * Asks a widget's top-level window, through a dynamic_cast to KeyUse, whether it wants a key. The
 * two functions differ only for windows that do not implement KeyUse.
 */
#include "touch/KeyUse.h"

#include <QWidget>

bool windowUsesKey(const QWidget *widget, int vk)
{
    if (!widget)
        return false;
    const auto *user = dynamic_cast<const KeyUse *>(widget->window());
    return !user || user->usesKey(vk);
}

bool windowSaysItUsesKey(const QWidget *widget, int vk)
{
    const auto *user = widget ? dynamic_cast<const KeyUse *>(widget->window()) : nullptr;
    return user && user->usesKey(vk);
}
