/*
 * Answers true as soon as any input device Qt lists is a touch screen, false when none is.
 */
#include "touch/TouchScreen.h"

#include <QInputDevice>

bool hasTouchScreen()
{
    for (const QInputDevice *device : QInputDevice::devices())
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            return true;
    return false;
}
