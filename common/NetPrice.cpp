/*
 * Computes a net price by applying a margin, then up to three percentage discounts in turn.
 */
#include "common/NetPrice.h"

#include <cmath>
#include <initializer_list>

double CALCULARNETO(double price, double discount1, double discount2, double discount3, double base)
{
    double net = price;
    if (discount1 < 0) {
        const double factor = 1 - discount1 / 100;
        // Example: price 130, base 100, discount1 -30 gives factor 1.3 and net 100 + 30 / 1.3 ≈
        // 123.08.
        if (base != 0 && std::fabs(base) < std::fabs(price))
            net = base + (price - base) / factor;
        else
            net = price / factor;
        discount1 = 0;
    }
    for (const double discount : {discount1, discount2, discount3})
        if (discount != 0)
            net *= 1 - discount / 100;
    return net;
}
