#pragma once
// Every figure the stock engine keeps in a database, by name ("Lineas/EN/1/8/Stock",
// "Articulos/ART/PMC", "Stocks/ART/R/A/StockPenT", "Variaciones/ART/R/Stock"), so that two
// ways of computing them can be compared figure by figure.
#include <map>
#include <string>

class TDataSource;

struct StockSnapshot
{
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;

    static StockSnapshot of(TDataSource &db);
    double number(const std::string &name) const;
    bool has(const std::string &name) const { return numbers.count(name) || texts.count(name); }
};

// The figures that differ by more than the tolerance, or that only one side has, one a line;
// empty when they agree.
std::string differences(const StockSnapshot &expected, const StockSnapshot &actual, double tolerance);
