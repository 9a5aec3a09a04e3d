#pragma once
// How the stock engine rounds what it stores and divides: quantities, amounts and stock
// values keep 4 decimals, average costs 6, and a quotient by 0 counts as 0. Every running
// value is rounded as it is stored, line by line, so that a walk that starts from a stored
// line and one that runs from the first line give the same figures.
#include <cmath>

namespace StockNumbers {

// The nearest double to the value rounded half away from zero to 4 decimals (never -0).
inline double round4(double value)
{
    return std::round(value * 1e4) / 1e4 + 0.0;
}

inline double round6(double value)
{
    return std::round(value * 1e6) / 1e6 + 0.0;
}

inline double quotient(double dividend, double divisor)
{
    return divisor == 0 ? 0.0 : dividend / divisor;
}

}  // namespace StockNumbers
