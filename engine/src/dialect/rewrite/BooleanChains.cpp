#include "dialect/rewrite/BooleanChains.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace engine::dialect {

namespace {
// Terms a group holds: three levels of groups take 8 million terms, some 600 levels deep.
constexpr std::size_t termsPerGroup = 200;

using Offset = std::ptrdiff_t;

// Words that end a condition: a term between two operators holding one belongs to no single chain.
bool endsCondition(const Node& node, std::string_view other) {
    return node.isSymbol(",") || node.isWord(other) ||
           node.isAnyWord({"SELECT",    "FROM",      "WHERE",  "GROUP",   "HAVING", "ORDER",  "UNION",
                           "INTERSECT", "MINUS",     "EXCEPT", "CONNECT", "START",  "ON",     "JOIN",
                           "USING",     "WHEN",      "THEN",   "ELSE",    "LIMIT",  "OFFSET", "SET",
                           "VALUES",    "RETURNING", "INTO",   "WINDOW"});
}

// The terms strictly between the first and the last operator of a run: whole operands of the chain,
// whatever stands before the first operator or after the last.
struct Run {
    std::vector<std::size_t> operators; // positions of the run's operators, in order
};

std::vector<Run> findRuns(const Sequence& level, std::string_view word, std::string_view other) {
    std::vector<Run> runs(1);
    int caseDepth = 0;
    bool betweenOpen = false; // the AND of BETWEEN x AND y is no operator of a chain
    bool termClean = false;   // the term since the last operator holds nothing that ends a condition
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        if (node.isWord("CASE"))
            ++caseDepth;
        else if (node.isWord("END") && caseDepth > 0)
            --caseDepth;
        if (caseDepth > 0 || node.isWord("END"))
            continue;
        if (node.isWord("BETWEEN")) {
            betweenOpen = true;
            continue;
        }
        if (node.isWord(word) && !(betweenOpen && word == "AND")) {
            if (!termClean && !runs.back().operators.empty())
                runs.emplace_back();
            runs.back().operators.push_back(i);
            termClean = true;
            continue;
        }
        if (node.isWord("AND"))
            betweenOpen = false;
        if (endsCondition(node, other)) {
            termClean = false;
            if (!runs.back().operators.empty())
                runs.emplace_back();
        }
    }
    return runs;
}

Sequence grouped(std::vector<Sequence> terms, const Node& separator) {
    while (terms.size() > termsPerGroup) {
        std::vector<Sequence> groups;
        for (std::size_t at = 0; at < terms.size(); at += termsPerGroup) {
            const auto end = terms.begin() + static_cast<Offset>(std::min(terms.size(), at + termsPerGroup));
            const std::vector<Sequence> members(
                std::make_move_iterator(terms.begin() + static_cast<Offset>(at)),
                std::make_move_iterator(end));
            groups.push_back({Node::group(joined(members, separator))});
        }
        terms = std::move(groups);
    }
    return joined(terms, separator);
}

void groupChains(Sequence& level, std::string_view word, std::string_view other) {
    const std::vector<Run> runs = findRuns(level, word, other);
    Sequence out;
    std::size_t copied = 0;
    for (const Run& run : runs) {
        if (run.operators.size() <= termsPerGroup + 1)
            continue;
        const std::size_t first = run.operators.front() + 1;
        const std::size_t last = run.operators.back(); // exclusive
        const Node separator = level[run.operators.front()];
        std::vector<Sequence> terms;
        for (std::size_t k = 0; k + 1 < run.operators.size(); ++k)
            terms.emplace_back(
                std::make_move_iterator(level.begin() + static_cast<Offset>(run.operators[k] + 1)),
                std::make_move_iterator(level.begin() + static_cast<Offset>(run.operators[k + 1])));
        std::move(level.begin() + static_cast<Offset>(copied), level.begin() + static_cast<Offset>(first),
                  std::back_inserter(out));
        const Sequence chain = grouped(std::move(terms), separator);
        out.insert(out.end(), chain.begin(), chain.end());
        copied = last;
    }
    if (copied == 0)
        return; // no long run: the level is left where it is
    std::move(level.begin() + static_cast<Offset>(copied), level.end(), std::back_inserter(out));
    level = std::move(out);
}
} // namespace

void groupLongBooleanChains(Sequence& level) {
    groupChains(level, "OR", "AND_NEVER");
    groupChains(level, "AND", "OR");
}

} // namespace engine::dialect
