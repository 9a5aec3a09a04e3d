/*
 * Compiles listing expression texts into one of five forms and evaluates them against the
 * dataset's current record and the row being built. compileListingExpression resolves each field
 * name to a dataset field number once, so evaluation only looks values up. A lone field or column
 * reference skips the tree entirely. For tree forms, BoundReferences gathers pointers to the
 * referenced field values, checks that every field and column reference has a literal, and then
 * serves itself to evaluateTree as the source of reference values. Fields holding nothing read as
 * shared static empty values of their declared type.
 */
#include "listings/ListingExpression.h"

#include "listings/ExpressionCache.h"
#include "listings/ExpressionError.h"
#include "listings/ExpressionEvaluator.h"

#include <array>

namespace {

// Answers 0 without a dataset or for a name FieldPos does not know. A name with a dot is split at
// its first dot into table and field, so "ART.CODIGO" asks FieldPos("ART", "CODIGO").
int fieldNumber(const std::string &name, const ListingDataset *dataset)
{
    if (!dataset)
        return 0;
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        return dataset->FieldPos(name.substr(0, dot), name.substr(dot + 1));
    return dataset->FieldPos(name);
}

// Field numbers are 1-based, so field 3 reads Fields()[2]. Numbers outside 1..size give 'U', which
// emptyValueRef maps to none. The dataset must not be null here.
char declaredType(const ListingDataset *dataset, int field)
{
    const auto &fields = dataset->Fields();
    return field >= 1 && size_t(field) <= fields.size() ? fields[size_t(field - 1)].cType : 'U';
}

// A lasting none value, so that functions answering references have something to return for a gap.
const Value &noValue()
{
    static const Value none;
    return none;
}

// The empty values of the declared types, made once.
const Value &emptyValueRef(char typeLetter)
{
    // Function-local statics are built once, on first use, so every nil field of one type shares a
    // single object and the answered reference never dangles.
    static const Value text = emptyValueOfType('C'), number = emptyValueOfType('N'), date = emptyValueOfType('D'),
                       logical = emptyValueOfType('L');
    switch (typeLetter) {
    case 'C': return text;
    case 'N': return number;
    case 'D': return date;
    case 'L': return logical;
    default: return noValue();
    }
}

// Valid until the dataset moves.
const Value &fieldValue(const ListingDataset *dataset, int field)
{
    if (!dataset)
        return noValue();
    const Value &value = dataset->FieldRef(field);
    // A nil field stands for the empty value of its declared type; for example, a nil 'N' field
    // reads as 0.0.
    if (value.isNil())
        return emptyValueRef(declaredType(dataset, field));
    return value;
}

// A value that a literal can stand for.
bool hasLiteral(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Text:
    case Value::Type::Number:
    case Value::Type::Date:
    case Value::Type::Timestamp:
    case Value::Type::Logical: return true;
    default: return false;
    }
}

// Serves field and column references to evaluateTree for one evaluation. Field index i of the tree
// is compiled.fieldNumbers[i], and the pointers to the values are fixed at construction, so the
// object must not outlive the current record or the row.
class BoundReferences : public ReferenceValues
{
public:
    BoundReferences(const CompiledExpression &compiled, const ListingDataset *dataset, const Row *row)
        : m_compiled(compiled), m_row(row), m_count(compiled.fieldNumbers.size())
    {
        // Most expressions name a few fields: where their values are stays on the stack.
        if (m_count > m_few.size())
            m_many.resize(m_count);
        // Up to four pointers go into the inline array and more go into m_many; fieldAt makes the
        // same choice by the same test.
        const Value **values = m_count > m_few.size() ? m_many.data() : m_few.data();
        for (size_t i = 0; i < m_count; ++i)
            values[i] = &fieldValue(dataset, compiled.fieldNumbers[i]);
    }

    // Whether every reference has a value to put in its place.
    bool complete() const
    {
        for (size_t i = 0; i < m_count; ++i)
            if (!hasLiteral(fieldAt(i)))
                return false;
        // Column references come from the parsed tree, where 0 stands for the expression's own
        // column.
        for (int k : m_compiled.parsed->columns) {
            const Value *value = columnAt(k);
            if (!value || !hasLiteral(*value))
                return false;
        }
        return true;
    }

    const Value &field(int index) const override { return fieldAt(size_t(index)); }

    const Value &column(int k) const override
    {
        const Value *value = columnAt(k);
        return value ? *value : noValue();
    }

private:
    // Column k is 1-based into the row: with three cells, k = 3 gives (*m_row)[2], while k = 4, or
    // a missing row, gives null.
    const Value *columnAt(int k) const
    {
        if (k == 0)
            k = m_compiled.ownColumn;
        if (!m_row || k < 1 || size_t(k) > m_row->size())
            return nullptr;
        return &(*m_row)[size_t(k - 1)];
    }

    const Value &fieldAt(size_t i) const { return *(m_count > m_few.size() ? m_many[i] : m_few[i]); }

    const CompiledExpression &m_compiled;
    const Row *m_row;
    size_t m_count;
    std::array<const Value *, 4> m_few;
    std::vector<const Value *> m_many;
};

}  // namespace

// Other letters, such as the 'U' of an out-of-range field, give none.
Value emptyValueOfType(char typeLetter)
{
    switch (typeLetter) {
    case 'C': return std::string();
    case 'N': return 0.0;
    case 'D': return Date{};
    case 'L': return false;
    default: return {};
    }
}

// A text that parses to no tree keeps the form Empty. Unknown field names throw here, so a bad
// name shows when compiling rather than on each record.
CompiledExpression compileListingExpression(const std::string &text, const ListingDataset *dataset, int ownColumn)
{
    CompiledExpression compiled;
    compiled.ownColumn = ownColumn;
    auto parsed = compileExpression(text, true);
    if (!parsed->root)
        return compiled;
    if (parsed->singleReference) {
        if (!parsed->fieldNames.empty()) {
            compiled.form = CompiledExpression::Form::Field;
            compiled.number = fieldNumber(parsed->fieldNames.front(), dataset);
            if (compiled.number == 0)
                throw ExpressionError("Campo desconocido: " + parsed->fieldNames.front());
        } else {
            compiled.form = CompiledExpression::Form::Column;
            // "#" alone becomes ownColumn, so evaluation never needs to resolve column 0 for this
            // form.
            compiled.number = parsed->columns.front() == 0 ? ownColumn : parsed->columns.front();
        }
        return compiled;
    }
    // The field numbers follow the order of the tree's field names, since BoundReferences matches
    // them by index.
    for (const std::string &name : parsed->fieldNames) {
        const int field = fieldNumber(name, dataset);
        if (field == 0)
            throw ExpressionError("Campo desconocido: " + name);
        compiled.fieldNumbers.push_back(field);
    }
    // Parts marks a tree with references and Plain one without; evaluation treats the two alike.
    compiled.form = parsed->hasReferences ? CompiledExpression::Form::Parts : CompiledExpression::Form::Plain;
    compiled.parsed = std::move(parsed);
    return compiled;
}

// Single references go through listingExpressionValue and are copied out. Trees are evaluated only
// when every reference has a literal, and any exception, from binding or evaluating, becomes none.
Value evaluateListingExpression(const CompiledExpression &compiled, const ListingDataset *dataset, const Row *row)
{
    switch (compiled.form) {
    case CompiledExpression::Form::Empty: return {};
    case CompiledExpression::Form::Field:
    case CompiledExpression::Form::Column: {
        Value unused;
        return listingExpressionValue(compiled, dataset, row, unused);
    }
    case CompiledExpression::Form::Plain:
    case CompiledExpression::Form::Parts: break;
    }
    try {
        const BoundReferences references(compiled, dataset, row);
        // A gap in any reference makes the whole expression none instead of evaluating with a
        // missing value.
        if (!references.complete())
            return {};
        return evaluateTree(*compiled.parsed->root, &references);
    } catch (const std::exception &) {
        return {};
    }
}

// The Field and Column forms answer a reference into the dataset or the row without copying. Every
// other form evaluates into held and answers held, so held must outlive the use of the result.
const Value &listingExpressionValue(const CompiledExpression &compiled, const ListingDataset *dataset, const Row *row,
                                    Value &held)
{
    switch (compiled.form) {
    case CompiledExpression::Form::Field: return fieldValue(dataset, compiled.number);
    case CompiledExpression::Form::Column: {
        const int k = compiled.number;
        // A column cell that holds none is answered as it is, without the empty value of a type. A
        // number outside 1..row size, or a missing row, gives none.
        if (!row || k < 1 || size_t(k) > row->size())
            return noValue();
        return (*row)[size_t(k - 1)];
    }
    default: return held = evaluateListingExpression(compiled, dataset, row);
    }
}
