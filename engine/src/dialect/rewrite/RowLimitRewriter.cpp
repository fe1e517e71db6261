/*
 * Turns a trailing OFFSET / FETCH clause of one query level into a LIMIT ... OFFSET ... clause.
 * The clause is first parsed into a RowLimit and cut off the level; the remaining query is then
 * both the statement to be limited and the source of the counting sub-queries that PERCENT and
 * WITH TIES need. The new clause is built from SQL templates whose ORVAN_ placeholders are filled
 * in a fixed order, since some replacements themselves carry placeholders. Words inside
 * parentheses belong to nested groups and are not looked at when the clause is searched for.
 */
#include "dialect/rewrite/RowLimitRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/rewrite/RewriteSupport.h"

#include "engine/Error.h"

#include <algorithm>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

struct RowLimit {
    std::size_t start = absent; // the OFFSET or FETCH that begins the clause
    Sequence offset;            // empty: no OFFSET
    Sequence count;             // empty with FETCH: one row
    bool fetch = false;
    bool percent = false;
    bool withTies = false;
};

[[noreturn]] void malformed(const char* expected) {
    throw Error(905, std::string("missing keyword (") + expected + ")");
}

// True only if a ROW or ROWS follows somewhere later on the same level, so "FROM t OFFSET 5 ROWS"
// qualifies while a column named offset after a comma or SELECT does not.
bool startsOffsetClause(const Sequence& level, std::size_t i) {
    if (!level[i].isWord("OFFSET") || i == 0)
        return false;
    const Node& before = level[i - 1];
    // Elsewhere OFFSET is a column's name: after a keyword or an operator that expects a value.
    if (before.kind == Node::Kind::Symbol ||
        before.isAnyWord({"SELECT", "DISTINCT", "ALL", "UNIQUE", "WHERE",   "AND",   "OR",
                          "NOT",    "ON",       "BY",  "WHEN",   "THEN",    "ELSE",  "HAVING",
                          "SET",    "IN",       "IS",  "LIKE",   "BETWEEN", "RETURN"}))
        return false;
    return std::any_of(level.begin() + static_cast<Offset>(i + 1), level.end(), [](const Node& node) {
        return node.isAnyWord({"ROW", "ROWS"});
    });
}

bool startsFetchClause(const Sequence& level, std::size_t i) {
    return level[i].isWord("FETCH") && i + 1 < level.size() && level[i + 1].isAnyWord({"FIRST", "NEXT"});
}

// The expression from `at` up to one of `ends`; `at` is left on the word that ends it.
Sequence expressionUntil(const Sequence& level, std::size_t& at,
                         std::initializer_list<std::string_view> ends) {
    Sequence expression;
    // Also stops at the end of the level, so callers must compare `at` with the size before
    // reading the ending word.
    while (at < level.size() && !level[at].isAnyWord(ends))
        expression.push_back(level[at++]);
    return expression;
}

RowLimit findRowLimit(const Sequence& level) {
    RowLimit limit;
    for (std::size_t i = 0; i < level.size() && limit.start == absent; ++i) {
        if (startsOffsetClause(level, i) || startsFetchClause(level, i))
            limit.start = i;
    }
    // Without a clause, start stays `absent`, which tells the caller to leave the level alone.
    if (limit.start == absent)
        return limit;
    std::size_t at = limit.start;
    if (level[at].isWord("OFFSET")) {
        ++at;
        limit.offset = expressionUntil(level, at, {"ROW", "ROWS"});
        if (limit.offset.empty() || at == level.size())
            malformed("OFFSET n ROWS");
        ++at;
    }
    // An OFFSET clause may stand alone; fetch then stays false. Anything after its ROWS must be a
    // FETCH clause.
    if (at < level.size()) {
        if (!startsFetchClause(level, at))
            throw Error(933, "SQL command not properly ended (after OFFSET ... ROWS)");
        limit.fetch = true;
        at += 2;
        // FETCH FIRST ROW ONLY stops here at once and leaves count empty, which later reads as 1;
        // PERCENT has no such default.
        limit.count = expressionUntil(level, at, {"ROW", "ROWS", "PERCENT"});
        if (at < level.size() && level[at].isWord("PERCENT")) {
            if (limit.count.empty())
                malformed("FETCH FIRST n PERCENT ROWS");
            limit.percent = true;
            ++at;
        }
        if (at == level.size() || !level[at].isAnyWord({"ROW", "ROWS"}))
            malformed("FETCH FIRST n ROWS");
        ++at;
        if (at < level.size() && level[at].isWord("ONLY")) {
            ++at;
        } else if (at + 1 < level.size() && level[at].isWord("WITH") && level[at + 1].isWord("TIES")) {
            limit.withTies = true;
            at += 2;
        } else {
            malformed("ONLY or WITH TIES");
        }
        // The caller erases from start to the end of the level, so leftover words are rejected
        // here rather than silently dropped.
        if (at != level.size())
            throw Error(933, "SQL command not properly ended (after FETCH FIRST ... ROWS)");
    }
    return limit;
}

Node number(long long value) {
    Node node;
    node.kind = Node::Kind::Number;
    node.text = std::to_string(value);
    return node;
}

// The last ORDER BY at the top of the level before `end`, or `absent`.
std::size_t findOrderBy(const Sequence& level, std::size_t end) {
    // Keeps overwriting the match, so the last ORDER BY wins; one inside a sub-select or an OVER
    // (...) is in a group and is not seen.
    std::size_t found = absent;
    for (std::size_t i = 0; i + 1 < end; ++i) {
        if (level[i].isWord("ORDER") && level[i + 1].isWord("BY"))
            found = i;
    }
    return found;
}

bool isSetOperator(const Node& node) {
    return node.isAnyWord({"UNION", "INTERSECT", "MINUS", "EXCEPT"});
}

struct SelectItem {
    Sequence expression;
    std::string alias; // upper-case unless quoted
};

// The select list of the level's (only) block.
std::vector<SelectItem> selectItems(const Sequence& level, std::size_t& listStart, std::size_t& listEnd) {
    listStart = 0;
    // The bodies of a leading WITH are groups, so the first SELECT word found at this level is the
    // main query's.
    while (listStart < level.size() && !level[listStart].isWord("SELECT"))
        ++listStart;
    ++listStart;
    listEnd = listStart;
    while (listEnd < level.size() && !level[listEnd].isWord("FROM"))
        ++listEnd;
    std::vector<SelectItem> items;
    for (Sequence piece : split(Sequence(level.begin() + static_cast<Offset>(listStart),
                                         level.begin() + static_cast<Offset>(listEnd)))) {
        SelectItem item;
        // A trailing name counts as an alias after AS or after a non-symbol: "a.x y" gives Y, but
        // in "a + b" the name b follows an operator and stays part of the expression.
        const bool aliased =
            piece.size() >= 2 && piece.back().kind == Node::Kind::Name && piece.back().parts.size() == 1 &&
            !isReservedWord(piece.back()) &&
            (piece[piece.size() - 2].isWord("AS") || piece[piece.size() - 2].kind != Node::Kind::Symbol);
        if (aliased) {
            item.alias = piece.back().upperPart(0);
            piece.pop_back();
            if (piece.back().isWord("AS"))
                piece.pop_back();
        }
        item.expression = std::move(piece);
        items.push_back(std::move(item));
    }
    return items;
}

// ORDER BY keys as a window can take them: a select-list alias or position becomes its expression.
Sequence windowOrder(const Sequence& keys, const std::vector<SelectItem>& items) {
    std::vector<Sequence> terms;
    for (Sequence term : split(keys)) {
        std::size_t keyEnd = term.size();
        // Counts back over the sort modifiers, so only a key of exactly one node is tried as a
        // position or alias: in "2 DESC" that is 2, in "a + 1" nothing is replaced.
        while (keyEnd > 0 && term[keyEnd - 1].isAnyWord({"ASC", "DESC", "NULLS", "FIRST", "LAST"}))
            --keyEnd;
        if (keyEnd == 1) {
            const Node& key = term[0];
            const SelectItem* item = nullptr;
            if (key.kind == Node::Kind::Number) {
                const auto position = std::strtoul(key.text.c_str(), nullptr, 10);
                // Positions start at 1; this check also keeps the index below within items.
                if (position < 1 || position > items.size())
                    throw Error(1785, "ORDER BY item must be the number of a SELECT-list expression");
                item = &items[position - 1];
            } else if (key.kind == Node::Kind::Name && key.parts.size() == 1) {
                const auto found = std::find_if(items.begin(), items.end(), [&](const SelectItem& candidate) {
                    return !candidate.alias.empty() && candidate.alias == key.upperPart(0);
                });
                item = found == items.end() ? nullptr : &*found;
            }
            if (item) {
                if (item->expression.size() == 1 && item->expression[0].isSymbol("*"))
                    refuseConstruct("FETCH ... WITH TIES ordered by the position of *");
                // The group keeps the expression whole before its modifiers: with the list "a, b *
                // 2", the key "2 DESC" becomes "(b * 2) DESC".
                term.erase(term.begin());
                term.insert(term.begin(), Node::group(item->expression));
            }
        }
        terms.push_back(std::move(term));
    }
    return joined(terms, Node::symbol(","));
}

// How many rows of the level, ordered, rank at or above `bound` (a group): the rows WITH TIES keeps.
Node rankedRowCount(const Sequence& level, std::size_t orderBy, const Node& bound) {
    std::size_t listStart = 0, listEnd = 0;
    const auto items = selectItems(level, listStart, listEnd);
    // Replaces the select list by a rank() over the ORDER BY keys and drops the ORDER BY itself.
    // The aliases vanish with the list, which is why windowOrder expands them. For ranks 1, 2, 2,
    // 4 and a bound of 2 the count is 3. The level must already be without its OFFSET / FETCH, as
    // everything after ORDER BY is taken as keys.
    Sequence ranked(level.begin(), level.begin() + static_cast<Offset>(listStart));
    Sequence rank = parsedFragment("rank() OVER (ORDER BY ORVAN_KEYS) AS orvan_rank");
    Sequence order =
        windowOrder(Sequence(level.begin() + static_cast<Offset>(orderBy + 2), level.end()), items);
    // Index 3 is the OVER group, after rank, its empty parentheses and OVER. The keys are spliced
    // in as separate nodes because substitute would wrap them into one.
    Sequence& window = rank[3].children; // ORDER BY ORVAN_KEYS
    window.pop_back();
    window.insert(window.end(), order.begin(), order.end());
    ranked.insert(ranked.end(), rank.begin(), rank.end());
    ranked.insert(ranked.end(), level.begin() + static_cast<Offset>(listEnd),
                  level.begin() + static_cast<Offset>(orderBy));
    Sequence count = parsedFragment("(SELECT count(*) FROM ORVAN_RANKED WHERE orvan_rank <= ORVAN_BOUND)");
    substitute(count, "ORVAN_RANKED", Node::group(std::move(ranked)));
    substitute(count, "ORVAN_BOUND", bound);
    return count[0];
}

Node grouped(Sequence sequence) {
    return Node::group(std::move(sequence));
}
} // namespace

void rewriteRowLimit(Sequence& level) {
    RowLimit limit = findRowLimit(level);
    if (limit.start == absent)
        return;
    // The parsed expressions are copies, so they survive this cut. From here until the final
    // insert the level stays unchanged, which keeps orderBy valid.
    level.erase(level.begin() + static_cast<Offset>(limit.start), level.end());
    const std::size_t orderBy = findOrderBy(level, level.size());
    const bool compound = std::any_of(level.begin(), level.end(), isSetOperator);

    // Grouping keeps an expression such as :n + 1 whole when a template puts IS NULL behind it.
    const Node offset = limit.offset.empty() ? number(0) : grouped(limit.offset);
    Node count = limit.count.empty() ? number(1) : grouped(limit.count);
    if (limit.percent) {
        // Rounded up over the rows of the whole query, whatever the offset.
        Sequence rows =
            parsedFragment("orvan_fetch_percent_rows((SELECT count(*) FROM ORVAN_QUERY), ORVAN_PCT)");
        // The ORDER BY is left out of the counted query, since sorting does not change the number
        // of rows.
        const std::size_t queryEnd = orderBy == absent ? level.size() : orderBy;
        substitute(rows, "ORVAN_QUERY",
                   grouped(Sequence(level.begin(), level.begin() + static_cast<Offset>(queryEnd))));
        substitute(rows, "ORVAN_PCT", count);
        // From here on a percentage is an ordinary row count and takes the same path as FETCH
        // FIRST n, WITH TIES included.
        count = grouped(std::move(rows));
    }
    Sequence rows;
    if (!limit.fetch) {
        // OFFSET without FETCH: SQLite reads a negative LIMIT as no limit, so -1 keeps all the
        // rows past the offset, and 0 gives none for a NULL offset.
        rows = parsedFragment("CASE WHEN ORVAN_OFFSET IS NULL THEN 0 ELSE -1 END");
    } else if (limit.withTies && orderBy != absent) {
        // The ranking is built from a single select list and FROM, which a compound does not have.
        if (compound)
            refuseConstruct("FETCH ... WITH TIES on a UNION, INTERSECT or MINUS");
        // rankedRowCount drops the select list together with DISTINCT, so it would count
        // duplicates that the query removes.
        if (level.size() > 1 && level[1].isAnyWord({"DISTINCT", "UNIQUE"}))
            refuseConstruct("FETCH ... WITH TIES with SELECT DISTINCT");
        // Oracle keeps the rows past the offset that rank at or above offset + n.
        rows = parsedFragment("CASE WHEN ORVAN_OFFSET IS NULL OR ORVAN_COUNT IS NULL THEN 0 ELSE "
                              "max(0, ORVAN_RANKED - max(0, trunc(ORVAN_OFFSET))) END");
        // Example with offset 1 and n = 2: the bound is 3, the sorted values 10, 20, 30, 30, 40
        // rank 1, 2, 3, 3, 5, so 4 rows are within it, and 4 - 1 = 3 rows are returned: 20, 30,
        // 30.
        const Node bound =
            grouped(parsedFragment("max(0, trunc(ORVAN_OFFSET)) + max(0, trunc(ORVAN_COUNT))"));
        // Must precede the offset and count substitutions below, because the bound brings in
        // further ORVAN_OFFSET and ORVAN_COUNT placeholders.
        substitute(rows, "ORVAN_RANKED", rankedRowCount(level, orderBy, bound));
    } else {
        // WITH TIES without an ORDER BY also lands here and acts like ONLY. The max(0, ...)
        // matters: a negative count passed on to LIMIT would return every row instead of none.
        rows = parsedFragment("CASE WHEN ORVAN_OFFSET IS NULL OR ORVAN_COUNT IS NULL THEN 0 ELSE "
                              "max(0, trunc(ORVAN_COUNT)) END");
    }
    substitute(rows, "ORVAN_OFFSET", offset);
    substitute(rows, "ORVAN_COUNT", count);
    // A NULL offset already gives a limit of 0; coalesce is still needed because SQLite rejects a
    // NULL OFFSET with a datatype error.
    Sequence clause = parsedFragment("LIMIT ORVAN_ROWS OFFSET max(0, trunc(coalesce(ORVAN_OFFSET, 0)))");
    substitute(clause, "ORVAN_ROWS", grouped(std::move(rows)));
    substitute(clause, "ORVAN_OFFSET", offset);
    level.insert(level.end(), clause.begin(), clause.end());
}

} // namespace engine::dialect
