#pragma once
// The reserved quantities of an article: its lines on open gift lists that are reserved and
// not withdrawn (ListasRegalos, LineasLista) and its active reservations (Reservas), each
// counted only when its tables exist.
#include <map>
#include <optional>
#include <string>

class TDataSource;

class ReservedStock
{
public:
    explicit ReservedStock(TDataSource &db);

    // Whether the database keeps gift lists or reservations at all.
    bool kept() const { return m_lists || m_reservations; }
    // The whole article's, or one variation's.
    double total(const std::string &article, const std::optional<std::string> &variation = std::nullopt) const;
    // Per shop, for the variation: only shops that have such lines or reservations.
    std::map<std::string, double> byShop(const std::string &article, const std::string &variation) const;

private:
    TDataSource &m_db;
    bool m_lists = false;
    bool m_reservations = false;
};
