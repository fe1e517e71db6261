/*
 * Refuses statements that exceed fixed limits on text size, bind names, select list items and
 * queries joined by set operators. The size check needs just the text and can run before
 * tokenizing, the bind check takes a count, and the query check walks the syntax tree. Each limit
 * is inclusive, and going past it throws Error.
 */
#include "dialect/parse/StatementLimits.h"

#include "engine/Error.h"

#include <string>

namespace engine::dialect {

namespace {
[[noreturn]] void beyondLimit(const std::string& limit) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + limit + " is beyond the stand-in's limit");
}

bool isCompoundOperator(const Node& node) {
    return node.isAnyWord({"UNION", "INTERSECT", "MINUS", "EXCEPT"});
}

// The items of the select list that starts after `select`: top-level commas up to its FROM.
std::size_t selectListItems(const Sequence& level, std::size_t select) {
    // Starts at one because commas separate items: NVL(A,0), B has one top-level comma and counts
    // as 2. The comma inside the call belongs to a Group.
    std::size_t items = 1;
    for (std::size_t i = select + 1; i < level.size(); ++i) {
        if (level[i].isWord("FROM") || isCompoundOperator(level[i]))
            break;
        if (level[i].isSymbol(","))
            ++items;
    }
    return items;
}

// A subquery's parts are counted in their own call and do not add to the outer query's total.
void checkLevel(const Sequence& level) {
    // One query without an operator is one part; A UNION B MINUS C has two operators and so three
    // parts.
    std::size_t compoundParts = 1;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        if (node.kind == Node::Kind::Group)
            checkLevel(node.children);
        else if (isCompoundOperator(node))
            ++compoundParts;
        else if (node.isWord("SELECT") && selectListItems(level, i) > maxSelectColumns)
            throw Error(1792, "maximum number of columns in a table or view is " +
                                  std::to_string(maxSelectColumns) + " (a select list of " +
                                  std::to_string(selectListItems(level, i)) + " items)");
    }
    if (compoundParts > maxCompoundParts)
        beyondLimit("a query of " + std::to_string(compoundParts) + " parts (more than " +
                    std::to_string(maxCompoundParts) + " queries joined by UNION, INTERSECT or MINUS)");
}
} // namespace

void checkStatementSize(std::string_view sql) {
    if (sql.size() > maxStatementBytes)
        beyondLimit("a statement of " + std::to_string(sql.size()) + " bytes (longer than " +
                    std::to_string(maxStatementBytes) + " bytes)");
}

// Expects repeats to be removed already: a name used twice in the statement counts once.
void checkBindValues(std::size_t distinctNames) {
    if (distinctNames > maxBindValues)
        beyondLimit("a statement with " + std::to_string(distinctNames) + " bind names (more than " +
                    std::to_string(maxBindValues) + " bind values)");
}

void checkQueryLimits(const Sequence& statement) {
    checkLevel(statement);
}

} // namespace engine::dialect
