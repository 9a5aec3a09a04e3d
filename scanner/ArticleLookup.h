#pragma once
// The capture's article lookup over the company database (variations, articles and
// barcode aliases) and, for codes the catalogue does not know, the price-list database.
// Scanned and typed codes reach SQL only as bound values.
#include "common/Value.h"
#include "scanner/Tecla.h"

class TDataSource;

class TArticleLookup : public ArticleLookup
{
public:
    // priceList may be none (no price-list database open).
    TArticleLookup(TDataSource &company, TDataSource *priceList);

    ArticleFound Find(const std::string &code) override;
    // Whether Find would find an article for the code, without adding one from the price list.
    bool Knows(const std::string &code);
    std::vector<VariationRow> Variations(const std::string &article) override;
    double CatalogPrice(const std::string &article) override;

private:
    // The first article that the statement finds for the value; the unknown row for code otherwise.
    ArticleFound articleBy(const std::string &sql, const std::string &value, const std::string &code);
    // The first article whose code is article or whose barcode or supplier reference is code.
    Row articleByAnyCode(const std::string &article, const std::string &code);
    ArticleFound fromPriceList(const std::string &code);

    TDataSource &m_company;
    TDataSource *m_priceList;
};
