/*
 * Splits one SELECT block into its select items, FROM entries and clause bodies, so that checks
 * can look at each part without parsing again. readQueryBlock finds the clause keywords and hands
 * the select list to readSelectItem and the FROM body to readFromList. Only nodes of the block's
 * own level are looked at for keywords and commas, so nested groups stay whole. The result refers
 * to the caller's nodes, so the tree must outlive it and stay unchanged.
 */
#include "dialect/semantic/QueryBlock.h"

namespace engine::dialect {

namespace {
enum class Clause { None, From, Where, StartWith, ConnectBy, GroupBy, Having, OrderBy, Other };

// A found clause and the number of keyword nodes to skip to reach its body; None with 0 means that
// no clause starts here.
struct ClauseStart {
    Clause clause = Clause::None;
    std::size_t keywords = 0;
};

ClauseStart clauseAt(Span block, std::size_t i) {
    const Node& node = block[i];
    const auto nextIs = [&](std::string_view word) {
        return i + 1 < block.size() && block[i + 1].isWord(word);
    };
    if (node.isWord("FROM"))
        return {Clause::From, 1};
    if (node.isWord("WHERE"))
        return {Clause::Where, 1};
    if (node.isWord("START") && nextIs("WITH"))
        return {Clause::StartWith, 2};
    if (node.isWord("CONNECT") && nextIs("BY"))
        return {Clause::ConnectBy, 2};
    if (node.isWord("GROUP") && nextIs("BY"))
        return {Clause::GroupBy, 2};
    if (node.isWord("HAVING"))
        return {Clause::Having, 1};
    if (node.isWord("ORDER") && nextIs("BY"))
        return {Clause::OrderBy, 2};
    if (node.isWord("ORDER") && nextIs("SIBLINGS"))
        return {Clause::OrderBy, 3};
    // Nothing is kept of these clauses, but their keyword must end the one before: in ORDER BY a
    // FETCH FIRST 5 ROWS ONLY the order key is just a.
    if (node.isAnyWord({"OFFSET", "FETCH", "FOR", "MODEL", "WINDOW", "LIMIT"}))
        return {Clause::Other, 1};
    return {};
}

bool isAliasName(const Node& node) {
    return node.kind == Node::Kind::Name && node.parts.size() == 1 && !isReservedWord(node);
}

std::string nameOf(const Node& node, std::size_t part) {
    return node.upperPart(part);
}

SelectItem readSelectItem(Span item) {
    SelectItem read{item, {}, false};
    if (item.size() == 1 &&
        (item[0].isSymbol("*") || (item[0].kind == Node::Kind::Name && item[0].parts.back().text == "*"))) {
        read.star = true;
        return read;
    }
    if (item.size() >= 2 && isAliasName(item.back())) {
        const Node& before = item[item.size() - 2];
        // A name after an operator is an operand, not an alias: a + b has none, while sal total
        // and sal AS total both give TOTAL, the second dropping two nodes from the expression.
        if (before.isWord("AS") || before.kind != Node::Kind::Symbol) {
            read.alias = nameOf(item.back(), 0);
            read.expression = item.first(item.size() - (before.isWord("AS") ? 2 : 1));
        }
    }
    return read;
}

bool joinsNext(const Node& node) {
    return node.isSymbol(",") ||
           node.isAnyWord({"JOIN", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "NATURAL", "OUTER"});
}

// expectTable is true at the start and after a comma or JOIN. A node that fits no known form sets
// opaqueFrom, which tells the checks that the list of tables is not complete.
void readFromList(Span from, QueryBlock& block) {
    bool expectTable = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const Node& node = from[i];
        if (node.isSymbol(",") || node.isWord("JOIN")) {
            expectTable = true;
            continue;
        }
        if (node.isAnyWord({"LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER"}))
            continue;
        if (node.isWord("NATURAL")) {
            block.naturalJoin = true;
            continue;
        }
        if (node.isWord("ON")) {
            std::size_t end = i + 1;
            while (end < from.size() && !joinsNext(from[end]))
                ++end;
            block.joinConditions.push_back(from.subspan(i + 1, end - i - 1));
            // Steps back by one so that the loop's ++i lands on the comma or join word that ended
            // the condition.
            i = end - 1;
            continue;
        }
        if (node.isWord("USING") && i + 1 < from.size() && from[i + 1].kind == Node::Kind::Group) {
            for (const Node& column : from[i + 1].children) {
                if (column.kind == Node::Kind::Name && column.parts.size() == 1)
                    block.usingColumns.push_back(nameOf(column, 0));
            }
            ++i;
            continue;
        }
        if (!expectTable || node.isAnyWord({"LATERAL", "TABLE", "ONLY", "THE"}) ||
            (node.kind == Node::Kind::Group && !node.isQuery()) ||
            (node.kind == Node::Kind::Name && i + 1 < from.size() && from[i + 1].kind == Node::Kind::Group &&
             !isAliasName(from[i + 1]))) {
            // PIVOT, a partition, a sample, a table function, a parenthesised join: read by no check here
            block.opaqueFrom = true;
            expectTable = false;
            continue;
        }
        if (node.kind != Node::Kind::Group && node.kind != Node::Kind::Name) {
            block.opaqueFrom = true;
            continue;
        }
        FromItem item;
        if (node.kind == Node::Kind::Group)
            item.query = &node;
        else
            item.table = &node;
        std::size_t next = i + 1;
        // An alias is consumed along with its table; left in place, it would arrive when no table
        // is expected and make the list opaque. Without one, HR.EMP goes by EMP, and an inline
        // view keeps an empty alias.
        if (next < from.size() && from[next].isWord("AS"))
            ++next;
        if (next < from.size() && isAliasName(from[next])) {
            item.alias = nameOf(from[next], 0);
            i = next;
        } else if (item.table) {
            item.alias = nameOf(node, node.parts.size() - 1);
        }
        block.from.push_back(item);
        expectTable = false;
    }
}

bool isAggregateName(const Node& node) {
    return node.isAnyWord({"COUNT",          "SUM",      "AVG",       "MIN",        "MAX",
                           "STDDEV",         "VARIANCE", "MEDIAN",    "LISTAGG",    "STDDEV_POP",
                           "STDDEV_SAMP",    "VAR_POP",  "VAR_SAMP",  "GROUPING",   "GROUPING_ID",
                           "COLLECT",        "CORR",     "COVAR_POP", "COVAR_SAMP", "PERCENTILE_CONT",
                           "PERCENTILE_DISC"});
}

} // namespace

// Returns the index just past an aggregate call that starts at i, or none. LISTAGG(a) WITHIN GROUP
// (ORDER BY a) takes five nodes, so i = 0 gives 5.
std::size_t aggregateCallEnd(Span span, std::size_t i) {
    if (!isAggregateName(span[i]) || i + 1 >= span.size() || span[i + 1].kind != Node::Kind::Group)
        return none;
    std::size_t end = i + 2;
    if (end + 2 < span.size() && span[end].isWord("WITHIN") && span[end + 1].isWord("GROUP") &&
        span[end + 2].kind == Node::Kind::Group)
        end += 3;
    if (end + 1 < span.size() && span[end].isWord("KEEP") && span[end + 1].kind == Node::Kind::Group)
        end += 2;
    // Tested after WITHIN GROUP and KEEP are skipped, since OVER comes behind them. With OVER the
    // call is analytic and does not collapse rows.
    if (end < span.size() && span[end].isWord("OVER"))
        return none;
    return end;
}

bool containsAggregate(Span span) {
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (aggregateCallEnd(span, i) != none)
            return true;
        // Sub-queries are left out because their aggregates belong to their own block. Arguments
        // are searched: SUM(COUNT(*)) OVER () counts because of the inner COUNT.
        if (span[i].kind == Node::Kind::Group && !span[i].isQuery() && containsAggregate(span[i].children))
            return true;
    }
    return false;
}

bool isSetOperator(const Node& node) {
    return node.isAnyWord({"UNION", "INTERSECT", "MINUS", "EXCEPT"});
}

// An empty span gives one empty piece, not zero, so readQueryBlock tests for an empty select list
// before it calls this.
std::vector<Span> splitSpan(Span span) {
    std::vector<Span> pieces;
    std::size_t first = 0;
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (span[i].isSymbol(",")) {
            pieces.push_back(span.subspan(first, i - first));
            first = i + 1;
        }
    }
    pieces.push_back(span.subspan(first));
    return pieces;
}

QueryBlock readQueryBlock(Span block) {
    QueryBlock read;
    std::size_t start = 0;
    // Anything ahead of SELECT is passed over. If there is no SELECT, start ends up past the block
    // and the result stays empty.
    while (start < block.size() && !block[start].isWord("SELECT"))
        ++start;
    ++start;
    if (start < block.size() && block[start].isAnyWord({"DISTINCT", "UNIQUE"})) {
        read.distinct = true;
        ++start;
    } else if (start < block.size() && block[start].isWord("ALL")) {
        ++start;
    }
    // Each clause runs to the next one's keyword.
    std::vector<std::pair<ClauseStart, std::size_t>> clauses;
    for (std::size_t i = start; i < block.size(); ++i) {
        const ClauseStart found = clauseAt(block, i);
        if (found.clause != Clause::None) {
            clauses.emplace_back(found, i);
            // Skips the rest of a keyword pair, so that its second word is not examined as a
            // clause of its own.
            i += found.keywords - 1;
        }
    }
    const std::size_t listEnd = clauses.empty() ? block.size() : clauses.front().second;
    if (start < listEnd) {
        for (Span item : splitSpan(block.subspan(start, listEnd - start)))
            read.items.push_back(readSelectItem(item));
    }
    for (std::size_t k = 0; k < clauses.size(); ++k) {
        const auto& [found, at] = clauses[k];
        // In SELECT a FROM t WHERE a = 1, FROM is at 2 and WHERE at 4, so the FROM body starts at
        // 3 with 4 - 2 - 1 = 1 node; the last clause runs to the end of the block.
        const std::size_t end = k + 1 < clauses.size() ? clauses[k + 1].second : block.size();
        const Span body = block.subspan(at + found.keywords, end - at - found.keywords);
        switch (found.clause) {
        case Clause::From:
            readFromList(body, read);
            break;
        case Clause::Where:
            read.where = body;
            break;
        case Clause::StartWith:
            read.startWith = body;
            break;
        case Clause::ConnectBy:
            read.connectBy = body;
            break;
        case Clause::GroupBy:
            read.groupBy = body;
            read.hasGroupBy = true;
            break;
        case Clause::Having:
            read.having = body;
            break;
        case Clause::OrderBy:
            read.orderBy = body;
            read.hasOrderBy = true;
            break;
        case Clause::Other:
        case Clause::None:
            break;
        }
    }
    return read;
}

} // namespace engine::dialect
