#pragma once
// Net price from a price and up to three discounts in percent.

// A negative first discount is a margin: the price is divided by (1 - discount / 100), or,
// when a base smaller (in absolute value) than the price is given, only the part above the
// base; a positive one is a discount like the others. Discounts, when not zero, each
// multiply by (1 - discount / 100).
double CALCULARNETO(double price, double discount1, double discount2 = 0, double discount3 = 0, double base = 0);
