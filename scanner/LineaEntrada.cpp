/*
 * Rounds amounts to the cent and numbers to four decimals, halves away from zero.
 */
#include "scanner/LineaEntrada.h"

#include <cmath>

double roundCents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

double roundTo4(double number)
{
    return std::round(number * 10000.0) / 10000.0;
}

double wholeWhenIntegral(double number)
{
    const double rounded = roundTo4(number);
    // Otherwise the unrounded number comes back: 2.00001 gives 2, while 2.50004 stays 2.50004.
    return rounded == std::trunc(rounded) ? std::trunc(rounded) : number;
}
