#pragma once

#include "dialect/parse/SyntaxTree.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace engine::dialect {

using Span = std::span<const Node>;

struct SelectItem {
    Span expression;   // without its alias
    std::string alias; // upper case unless quoted; empty when none
    bool star = false; // * or t.*
};

// One item of a FROM list: a table or view, a WITH name, or a sub-query, under its alias.
struct FromItem {
    std::string alias;           // the name columns are qualified with; empty for an unaliased sub-query
    const Node* table = nullptr; // the table's name node
    const Node* query = nullptr; // the sub-query's group
};

// The clauses of one SELECT block, as spans of the block's own level.
struct QueryBlock {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    std::vector<Span> joinConditions; // ON conditions
    std::vector<std::string> usingColumns;
    bool naturalJoin = false;
    bool opaqueFrom = false; // a FROM construct the pass does not read (TABLE(...), LATERAL ...)
    Span where, startWith, connectBy, groupBy, having, orderBy;
    bool hasGroupBy = false;
    bool hasOrderBy = false;
};

QueryBlock readQueryBlock(Span block);

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Where the call of an aggregate starting at `i` ends, or `none` when there is none: an analytic
// call, with OVER, is a value of each row.
std::size_t aggregateCallEnd(Span span, std::size_t i);
// An aggregate call anywhere in `span` but inside its sub-queries.
bool containsAggregate(Span span);
bool isSetOperator(const Node& node);

// The pieces of a span between its top-level commas.
std::vector<Span> splitSpan(Span span);

} // namespace engine::dialect
