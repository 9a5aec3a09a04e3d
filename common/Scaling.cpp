/*
 * Converts sizes between design units and screen pixels by the application's scale percentage,
 * rounding to whole numbers.
 */
#include "common/Scaling.h"

#include "common/ApplicationInfo.h"

#include <cstdint>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    if (product < 0)
        product = -product;
    const int64_t divisor = c < 0 ? -int64_t(c) : c;
    // Adding half the divisor rounds to the nearest whole number: SCALE(10) at scale 125 gives
    // (1250+50)/100 = 13, and SCALE(-10) gives -13.
    const int64_t quotient = (product + divisor / 2) / divisor;
    return int(negative ? -quotient : quotient);
}

int SCALE(int size)
{
    return MulDiv(size, applicationInfo().scale, 100);
}

int DESCALE(int size)
{
    return MulDiv(size, 100, applicationInfo().scale);
}
