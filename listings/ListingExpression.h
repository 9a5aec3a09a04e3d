#pragma once
// Listing expressions: expression texts with references to the dataset's fields
// (":name", ":table.field") and to the columns of the row being built ("#k", and "#" for
// the expression's own column), compiled once per run and evaluated per record.
//
// A referenced value takes part as the literal the language would read for it: a field
// that holds none gives the empty value of its declared type (nothing for other types),
// a column cell that holds none or lies beyond the row gives nothing. An expression with
// such a gap anywhere does not evaluate (none), like a text with a hole in it.
#include "listings/ExpressionTree.h"
#include "listings/ListingDataset.h"

#include <memory>
#include <string>

struct CompiledExpression
{
    enum class Form { Empty, Field, Column, Plain, Parts };
    Form form = Form::Empty;
    int number = 0;  // Field: field number; Column: column number
    std::shared_ptr<const ParsedExpression> parsed;  // Plain, Parts
    std::vector<int> fieldNumbers;  // Parts: the field number of each of the tree's field names
    int ownColumn = 0;              // the column that "#" alone means
};

// Raises ExpressionError when the text does not compile or names a field the dataset
// lacks.
CompiledExpression compileListingExpression(const std::string &text, const ListingDataset *dataset, int ownColumn);

// Never raises: an error while evaluating gives none (a division by zero gives 0).
Value evaluateListingExpression(const CompiledExpression &compiled, const ListingDataset *dataset, const Row *row);
// The same without a copy where the expression is one field or one column: the answer is
// that value itself, valid until the dataset moves or the row changes. Any other value is
// evaluated into held.
const Value &listingExpressionValue(const CompiledExpression &compiled, const ListingDataset *dataset, const Row *row,
                                    Value &held);

// The value a field of a declared type stands for when it holds none.
Value emptyValueOfType(char typeLetter);
