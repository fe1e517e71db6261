#include "dialect/rewrite/PseudoColumnRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/rewrite/HierarchyRewriter.h"
#include "dialect/rewrite/KeepRewriter.h"
#include "dialect/rewrite/RowLimitRewriter.h"
#include "dialect/rewrite/WindowFrameRewriter.h"

#include "engine/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

[[noreturn]] void unsupported(const std::string& construct) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + construct + " is not supported by the Oracle adapter");
}

Sequence parsed(const char* sql) {
    return buildTree(tokenize(sql));
}

bool mentions(const Sequence& sequence, std::string_view word) {
    return std::any_of(sequence.begin(), sequence.end(), [&](const Node& node) {
        return node.isWord(word) || (node.kind == Node::Kind::Group && mentions(node.children, word));
    });
}

bool isSetOperator(const Node& node) {
    return node.isAnyWord({"UNION", "INTERSECT", "MINUS", "EXCEPT"});
}

std::size_t findWords(const Sequence& block, std::string_view first, std::string_view second,
                      std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < block.size(); ++i) {
        if (block[i].isWord(first) && block[i + 1].isWord(second))
            return i;
    }
    return absent;
}

// ----- CONNECT BY LEVEL -----

// The end of the CONNECT BY condition: the block's GROUP BY, ORDER BY, or its end.
std::size_t connectByEnd(const Sequence& block, std::size_t from) {
    for (std::size_t i = from; i + 1 < block.size(); ++i) {
        if (block[i].isAnyWord({"GROUP", "ORDER"}) && block[i + 1].isWord("BY"))
            return i;
    }
    return block.size();
}

void rewriteRowGenerator(Sequence& block) {
    const std::size_t connect = findWords(block, "CONNECT", "BY");
    if (connect == absent || findWords(block, "START", "WITH") != absent)
        return;
    const SelectClauses clauses = findClauses(block);
    const bool fromDual = clauses.from != absent && clauses.fromEnd == clauses.from + 2 &&
                          block[clauses.from + 1].isWord("DUAL");
    const std::size_t end = connectByEnd(block, connect + 2);
    const std::size_t condition = connect + 2;
    if (!fromDual || end < condition + 3 || !block[condition].isWord("LEVEL") ||
        !(block[condition + 1].isSymbol("<=") || block[condition + 1].isSymbol("<")))
        return; // any other hierarchy stays refused
    Sequence bound(block.begin() + static_cast<Offset>(condition + 2),
                   block.begin() + static_cast<Offset>(end));
    if (mentions(bound, "LEVEL") || mentions(bound, "PRIOR") || mentions(bound, "ROWNUM"))
        return;

    // Oracle always gives the first level; each further one while the condition holds for it.
    Sequence generator = parsed("(WITH RECURSIVE orvan_levels (LEVEL) AS (SELECT 1 UNION ALL "
                                "SELECT LEVEL + 1 FROM orvan_levels WHERE LEVEL + 1 <= 0) "
                                "SELECT LEVEL FROM orvan_levels)");
    Sequence& cte = generator[0].children[5].children; // SELECT 1 UNION ALL SELECT ... <= 0
    cte[cte.size() - 2] = block[condition + 1];
    cte.back() = Node::group(std::move(bound));
    block.erase(block.begin() + static_cast<Offset>(connect), block.begin() + static_cast<Offset>(end));
    block[clauses.from + 1] = std::move(generator[0]);
}

// ----- ROWNUM -----

void replaceParameter(Sequence& sequence, const Node& parameter) {
    for (Node& node : sequence) {
        if (node.kind == Node::Kind::Parameter)
            node = parameter;
        else if (node.kind == Node::Kind::Group)
            replaceParameter(node.children, parameter);
    }
}

// The LIMIT a term ROWNUM <op> bound gives, or nothing when the adapter cannot express it.
Sequence limitFor(const Node& operation, const Node& bound) {
    if (bound.kind == Node::Kind::Number) {
        // Beyond any table's size a bound keeps every row; the clamp keeps the conversion defined.
        const double value = std::clamp(std::strtod(bound.text.c_str(), nullptr), -1.0, 9.0e18);
        long long rows = 0;
        if (operation.isSymbol("<="))
            rows = static_cast<long long>(std::floor(value));
        else if (operation.isSymbol("<"))
            rows = static_cast<long long>(std::ceil(value)) - 1;
        else
            rows = value == 1 ? 1 : 0; // ROWNUM = 1 keeps the first row; = 2 and beyond keep none
        Node count;
        count.kind = Node::Kind::Number;
        count.text = std::to_string(std::max(rows, 0LL));
        return {Node::word("LIMIT"), count};
    }
    if (bound.kind == Node::Kind::Parameter && !operation.isSymbol("=")) {
        // A fractional bound: ROWNUM <= 2.5 keeps 2 rows, ROWNUM < 2.5 keeps 2 too. The rounding is
        // spelled out: a CAST to INTEGER rounds here as in Oracle, and would keep 3 rows for <= 2.5.
        Sequence limit = parsed(operation.isSymbol("<=") ? "LIMIT max(0, CAST(FLOOR(:n) AS INTEGER))"
                                                         : "LIMIT max(0, CAST(CEIL(:n) AS INTEGER) - 1)");
        replaceParameter(limit, bound);
        return limit;
    }
    return {};
}

// Oracle numbers the rows as it reads them, before it groups, sums, sorts or removes duplicates: the
// FROM and WHERE of the block become a sub-select that stops at the limit, under the table's alias
// so that the rest of the block reads it as it read the table.
void limitBeforeTheRest(Sequence& block, const Sequence& limit) {
    const SelectClauses clauses = findClauses(block);
    const std::size_t end = clauses.where == absent ? clauses.fromEnd : clauses.whereEnd;
    const Sequence from(block.begin() + static_cast<Offset>(clauses.from + 1),
                        block.begin() + static_cast<Offset>(clauses.fromEnd));
    const bool single = !from.empty() &&
                        (from[0].kind == Node::Kind::Name || from[0].kind == Node::Kind::Group) &&
                        (from.size() == 1 || (from.size() == 2 && from[1].kind == Node::Kind::Name) ||
                         (from.size() == 3 && from[1].isWord("AS")));
    if (!single || isReservedWord(from[0]) || (from.size() > 1 && isReservedWord(from.back())))
        unsupported("ROWNUM in the WHERE clause of a join beside ORDER BY, GROUP BY, DISTINCT, an aggregate, "
                    "an analytic function or FETCH (use a sub-select)");
    Sequence inner{Node::word("SELECT"), Node::symbol("*"), Node::word("FROM")};
    inner.insert(inner.end(), block.begin() + static_cast<Offset>(clauses.from + 1),
                 block.begin() + static_cast<Offset>(end));
    inner.insert(inner.end(), limit.begin(), limit.end());
    // SQLite may merge a sub-select that has a LIMIT but no OFFSET into the block and take the rows
    // after sorting them; with an OFFSET it reads them first, in the order Oracle numbers them.
    inner.push_back(Node::word("OFFSET"));
    inner.push_back(Node::word("0"));
    Sequence replacement{Node::group(std::move(inner))};
    if (from.size() > 1)
        replacement.push_back(from.back());
    else if (from[0].kind == Node::Kind::Name)
        replacement.push_back(Node::name({from[0].parts.back()}));
    block.erase(block.begin() + static_cast<Offset>(clauses.from + 1),
                block.begin() + static_cast<Offset>(end));
    block.insert(block.begin() + static_cast<Offset>(clauses.from + 1), replacement.begin(),
                 replacement.end());
}

void rewriteRownumLimit(Sequence& block) {
    const SelectClauses clauses = findClauses(block);
    if (clauses.where == absent)
        return;
    const auto begin = block.begin() + static_cast<Offset>(clauses.where + 1);
    const auto end = block.begin() + static_cast<Offset>(clauses.whereEnd);
    const auto rownum = std::find_if(begin, end, [](const Node& node) { return node.isWord("ROWNUM"); });
    if (rownum == end)
        return;
    const std::size_t at = static_cast<std::size_t>(rownum - block.begin());
    const bool ownTerm = at + 3 <= clauses.whereEnd &&
                         (at + 3 == clauses.whereEnd || block[at + 3].isWord("AND")) &&
                         (block[at - 1].isWord("WHERE") || block[at - 1].isWord("AND"));
    if (!ownTerm || std::any_of(begin, end, [](const Node& node) { return node.isWord("OR"); }))
        unsupported("ROWNUM other than a term ROWNUM <= n, < n or = n of the WHERE clause");
    // Oracle numbers the rows before it sorts, groups or sums them; a LIMIT comes after all that.
    bool reordered =
        findWords(block, "ORDER", "BY") != absent || findWords(block, "GROUP", "BY") != absent ||
        findWords(block, "FETCH", "FIRST") != absent || findWords(block, "FETCH", "NEXT") != absent ||
        std::any_of(block.begin(), block.end(), [](const Node& node) { return node.isWord("OFFSET"); });
    for (std::size_t i = 0; i < clauses.where && !reordered; ++i) {
        const bool called = i + 1 < block.size() && block[i + 1].kind == Node::Kind::Group;
        reordered = block[i].isAnyWord({"DISTINCT", "UNIQUE", "OVER"}) ||
                    (called && block[i].isAnyWord({"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "MEDIAN",
                                                   "STDDEV", "VARIANCE"}));
    }
    const Node& operation = block[at + 1];
    if (!operation.isSymbol("<=") && !operation.isSymbol("<") && !operation.isSymbol("="))
        unsupported("ROWNUM other than a term ROWNUM <= n, < n or = n of the WHERE clause");
    Sequence limit = limitFor(operation, block[at + 2]);
    if (limit.empty())
        unsupported("ROWNUM " + operation.text + " with a bound other than a number or a parameter");

    // The term and the AND that joins it go; a WHERE left without terms goes too.
    std::size_t first = at, last = at + 3;
    if (block[at - 1].isWord("AND"))
        first = at - 1;
    else if (last < clauses.whereEnd)
        ++last; // the AND after it
    else
        first = at - 1; // the WHERE itself
    block.erase(block.begin() + static_cast<Offset>(first), block.begin() + static_cast<Offset>(last));
    if (reordered)
        limitBeforeTheRest(block, limit);
    else
        block.insert(block.end(), limit.begin(), limit.end());
}

// ROWNUM in the select list (also inside its expressions) numbers the rows.
void numberRows(Sequence& sequence, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        Node& node = sequence[i];
        if (node.kind == Node::Kind::Group && !node.isQuery()) {
            numberRows(node.children, 0, node.children.size());
        } else if (node.isWord("ROWNUM")) {
            const bool alone = (i == from || sequence[i - 1].isSymbol(",")) &&
                               (i + 1 == to || sequence[i + 1].isSymbol(","));
            Sequence numbered = parsed(alone ? "row_number() OVER () AS \"ROWNUM\"" : "row_number() OVER ()");
            sequence.erase(sequence.begin() + static_cast<Offset>(i));
            sequence.insert(sequence.begin() + static_cast<Offset>(i), numbered.begin(), numbered.end());
            i += numbered.size() - 1;
            to += numbered.size() - 1;
        }
    }
}

void rewriteSelectListRownum(Sequence& block) {
    std::size_t start = 0;
    while (start < block.size() && !block[start].isWord("SELECT"))
        ++start;
    if (start == block.size())
        return;
    std::size_t end = start + 1;
    while (end < block.size() && !block[end].isWord("FROM"))
        ++end;
    numberRows(block, start + 1, end);
}

void rewriteLevelPseudoColumns(Sequence& level) {
    for (Node& node : level) {
        if (node.kind == Node::Kind::Group)
            rewriteLevelPseudoColumns(node.children);
    }
    if (level.empty() || !level[0].isAnyWord({"SELECT", "WITH"}))
        return;
    const bool compound = std::any_of(level.begin(), level.end(), isSetOperator);
    forEachSelectBlock(level, [compound](Sequence& block) {
        rewriteRowGenerator(block);
        rewriteHierarchy(block);
        if (!compound)
            rewriteRownumLimit(block);
        rewriteSelectListRownum(block);
    });
    rewriteRowLimit(level);
}
} // namespace

void rewritePseudoColumns(Sequence& statement) {
    rewriteWindowFrames(statement);
    rewriteKeep(statement);
    rewriteLevelPseudoColumns(statement);
}

} // namespace engine::dialect
