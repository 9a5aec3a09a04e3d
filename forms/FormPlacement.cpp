/*
 * Centres a form over its parent rectangle, or over the work area when the parent-centred
 * rectangle would not lie wholly inside it.
 */
#include "forms/FormPlacement.h"

namespace {

QPoint centredOver(const QRect &around, const QSize &form)
{
    return {around.x() + (around.width() - form.width()) / 2, around.y() + (around.height() - form.height()) / 2};
}

} // namespace

QPoint centredPlace(const QSize &form, const QRect &workArea, const QRect *parent)
{
    if (parent) {
        const QPoint place = centredOver(*parent, form);
        if (workArea.contains(QRect(place, form)))
            return place;
    }
    return centredOver(workArea, form);
}
