#pragma once
// The compiled form of an expression: a tree of nodes, shared and never changed after
// parsing, so one tree serves every evaluation of the same text.
#include "common/Value.h"
#include "listings/ExpressionLexer.h"

#include <memory>
#include <string>
#include <vector>

struct ExpressionFunction;

struct ExpressionNode
{
    enum class Kind { Literal, Field, Column, Negate, Not, Binary, And, Or, Call, Iif };
    Kind kind = Kind::Literal;
    TokenKind op = TokenKind::End;                // Binary
    Value value;                                  // Literal
    int height = 1;                               // of the subtree this node heads
    int number = 0;                               // Field: index into the field names; Column: k (0 = own)
    const ExpressionFunction *function = nullptr;  // Call
    std::vector<std::unique_ptr<ExpressionNode>> children;
};

struct ParsedExpression
{
    std::unique_ptr<ExpressionNode> root;  // none for an empty text
    std::vector<std::string> fieldNames;  // listing field references, each name once, as written
    std::vector<int> columns;             // listing column references, each once (0 = own column)
    // The whole text is one reference (":name" or "#k"), nothing else.
    bool singleReference = false;
    bool hasReferences = false;
};
