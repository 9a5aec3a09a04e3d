/*
 * Maps a form's nSlide bits and show mode to window animation flags; showing and closing use the
 * same bit table, and closing reverses each direction.
 */
#include "touch/AnimationFlags.h"

int slideDirectionFlags(int slide)
{
    if (slide == 15)
        return awCENTER;
    int flags = 0;
    if (slide & 1)
        flags += awHOR_POSITIVE;
    if (slide & 4)
        flags += awHOR_NEGATIVE;
    if (slide & 2)
        flags += awVER_POSITIVE;
    if (slide & 8)
        flags += awVER_NEGATIVE;
    return flags;
}

int slideReverseFlags(int slide)
{
    if (slide == 15)
        return awCENTER;
    int flags = 0;
    if (slide & 1)
        flags += awHOR_NEGATIVE;
    if (slide & 4)
        flags += awHOR_POSITIVE;
    if (slide & 2)
        flags += awVER_NEGATIVE;
    if (slide & 8)
        flags += awVER_POSITIVE;
    return flags;
}

int showAnimationFlags(int slide, int showMode, bool effects)
{
    if (!effects)
        return 0;
    int flags = slideDirectionFlags(slide);
    // A slide of 0 gives no direction and so no animation at all. For example, slide 2 with show
    // mode 0 gives 4 + awSLIDE + awACTIVATE.
    if (flags == 0)
        return 0;
    flags += awSLIDE;
    if (!(showMode & showNoActivateBit))
        flags += awACTIVATE;
    return flags;
}

int closeAnimationFlags(int slide, bool effects, bool animate)
{
    if (!effects || !animate)
        return 0;
    // Slide 2 closes with 8 + awHIDE + awSLIDE; a slide of 0 still yields awHIDE + awSLIDE.
    return slideReverseFlags(slide) + awHIDE + awSLIDE;
}
